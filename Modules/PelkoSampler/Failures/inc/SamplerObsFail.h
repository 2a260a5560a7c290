#pragma once

class OpSeqAction;

// The sampler's failure log, the diagnostic buffer "OBSFAIL": the sampler main opens it in its start-up
// and closes it when it goes; the sampler's devices enter each failed sub-action they collect. Nothing is
// entered while the log is closed. Used on the sampler main's thread only.
namespace SamplerObsFail
{
// Opens the log with its header line; a second opening is fatal ("Register Failed DiagBuffer").
void open();
void close();
bool isOpen();
// "<device>,<result text>[<result code>], <description of the action>".
void enter(const char* deviceName, OpSeqAction& action);
}  // namespace SamplerObsFail

#pragma once

#include <sstream>
#include <string>

// Forced trace lines: lines of the calling process that bypass the trace masks (listings of the shell
// and of the trace functions, answers of the trace server). A forced line goes to the outputs of the
// calling block (or of every block, from a shared block or in flood mode); before the trace server has
// started it is dropped, as every line that is ended then.

// Always false: forced lines are never suppressed.
bool TraceForceStreamSuppressed();

// Ends a forced line with the text written at file and line of the calling process.
void TraceForcedLine(const char* file, int line, const std::string& text);

// A receiver that takes the ended forced lines instead of the trace server (for capturing them);
// null gives them back to the trace server.
typedef void (*TraceForcedReceiver)(const char* file, int line, const std::string& text);
void SetTraceForcedReceiver(TraceForcedReceiver receiver);

// TRACE_FORCE_STREAM("PID: 0x" << std::hex << pid) writes one forced line.
#define TRACE_FORCE_STREAM(streamText)                                   \
    do                                                                   \
    {                                                                    \
        if (!TraceForceStreamSuppressed())                               \
        {                                                                \
            std::ostringstream traceForcedStream;                        \
            traceForcedStream << streamText;                             \
            TraceForcedLine(__FILE__, __LINE__, traceForcedStream.str()); \
        }                                                                \
    } while (0)

#pragma once

#include <sstream>
#include <string>

// Forced trace lines: lines of the calling process that bypass the trace masks (listings of the shell
// and of the trace functions, answers of the trace server). A forced line goes to the outputs of the
// calling block; until the trace server routes lines, nothing receives them and they are dropped, as
// every line that is ended before the server has started.

// Always false: forced lines are never suppressed.
bool TraceForceStreamSuppressed();

// Ends a forced line with the text written at file and line of the calling process.
void TraceForcedLine(const char* file, int line, const std::string& text);

// Receiver of the ended forced lines, installed by the trace server when it starts (null: none).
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

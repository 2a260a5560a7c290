#include "Console.h"

#include "DebugWindowOutput.h"
#include "SigTraceText.h"
#include "SignalHandle.h"
#include "Trace.h"

#include <cstdarg>

void consolePrintf(const char* format, ...)
{
    if (format == nullptr)
        return;
    // The trace line's bounded formatting: at most the format's length + 999 characters, a longer text
    // is cut, never overflowing.
    const SignalHandle<SigTraceText> line(new SigTraceText());
    va_list arguments;
    va_start(arguments, format);
    TraceVPrintf(line.get(), format, arguments);
    va_end(arguments);
    consolePrint(line->text().c_str());
}

void consolePrint(const char* text)
{
    MsVSPrintToOutput(text);
}

#include "Console.h"

#include "DebugWindowOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

void consolePrintf(const char* format, ...)
{
    if (format == nullptr)
        return;
    // At most the format's length + 999 characters; a longer text is cut, never overflowing.
    std::string text(std::strlen(format) + 1000, '\0');
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    consolePrint(text.c_str());
}

void consolePrint(const char* text)
{
    MsVSPrintToOutput(text);
}

#include "DebugWindowOutput.h"

#include "DebugOutput.h"

#include <cstring>

void MsVSPrintToOutput(const char* text)
{
    if (text == nullptr)
        return;
    constexpr size_t PIECE = 1000;
    size_t remaining = std::strlen(text);
    while (remaining > PIECE)
    {
        DebugOutput::Write(text, PIECE);
        text += PIECE;
        remaining -= PIECE;
    }
    if (remaining > 0)
        DebugOutput::Write(text, remaining);
}

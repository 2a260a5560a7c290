#include "InputLineSplitter.h"

#include <cstring>
#include <utility>

InputLineSplitter::InputLineSplitter(LineHandler lineHandler, TooLongHandler tooLongHandler)
    : line(std::move(lineHandler)), tooLong(std::move(tooLongHandler))
{
    // The whole room at once: a line never makes it grow.
    pending.reserve(MAX_LINE_BYTES);
}

void InputLineSplitter::Add(const char* bytes, size_t count)
{
    const char* const last = bytes + count;
    while (bytes < last)
    {
        const auto* end = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<size_t>(last - bytes)));
        const char* const pieceEnd = end != nullptr ? end : last;
        const auto piece = static_cast<size_t>(pieceEnd - bytes);
        if (!dropping && pending.size() + piece > MAX_LINE_BYTES)
        {
            dropping = true;
            pending.clear();
        }
        if (!dropping)
            pending.append(bytes, piece);
        if (end == nullptr)
            return;
        EndLine();
        bytes = end + 1;
    }
}

void InputLineSplitter::End()
{
    if (dropping || !pending.empty())
        EndLine();
}

void InputLineSplitter::EndLine()
{
    if (dropping)
        tooLong();
    else
        line(pending);
    pending.clear();
    dropping = false;
}

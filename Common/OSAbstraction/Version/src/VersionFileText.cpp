#include "VersionFileText.h"

#include "StringTokenizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Longest part of a line that is kept; anything longer than a field is too long already.
constexpr size_t LINE_KEEP = 64;
}  // namespace

bool ReadVersionFileLine(FILE* file, std::string& line, size_t& length)
{
    line.clear();
    length = 0;
    bool any = false;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    {
        any = true;
        if (c == '\n')
            break;
        if (c == '\r')
            continue;
        if (line.size() < LINE_KEEP)
            line.push_back(static_cast<char>(c));
        ++length;
    }
    return any;
}

bool ReadVersionFileCount(const std::string& line, unsigned& count)
{
    return StringTokenizer(line, " \t").GetUnsignedDec(0, count) || count == UINT32_MAX;
}

std::string WithoutLineEnds(const std::string& text)
{
    std::string result;
    for (char c : text)
        if (c != '\n' && c != '\r')
            result.push_back(c);
    return result;
}

void CopyVersionField(char* field, size_t size, const std::string& text)
{
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

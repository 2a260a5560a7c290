#pragma once

#include <cstddef>
#include <string>

// A text file about past failures in the System folder of the FLASH drive, shared by all cores. Any
// thread may call it.
class HistoryFile
{
public:
    // Takes one text to show.
    using Output = void (*)(const std::string& text);

    // The longest piece of a line shown at once; a longer line is shown as several lines.
    static constexpr size_t MAX_LINE_LENGTH = 999;

    // Shows every line of the file as its text followed by "\n", without its line end ("\n" or
    // "\r\n"). A line is cut at a zero byte, as a C text would be. False when the file cannot be
    // opened (nothing is shown then).
    static bool Show(const char* path, Output output);
};

#pragma once

#include <string>

// The board information of the calling core in "BoardInfo.txt" of its FLASH folder: one text of at
// most 255 characters with keyed fields (KEY=value, separated by ","), no line structure of its own. Any
// thread may call it; writers of the file take turns by their own means.
class BoardInfoFile
{
public:
    static constexpr size_t MAX_LENGTH = 255;
    static const char* const FILE_NAME;

    // The first 255 characters of the file; false, with text empty, when there is no such file. A
    // longer file is reported with a trace line.
    static bool Read(std::string& text);
    // Replaces the content of the file by exactly the text; false when the file cannot be written.
    static bool Write(const std::string& text);
};

#pragma once

#include <optional>
#include <string>
#include <vector>

// The text files of the diagnosis on the calling core's FLASH drive ("Diag/Cnt", "Diag/Buf/F<name>").
// Any thread may call it; the files of one path are written by one process.
namespace DiagFile
{
// The file's lines without their line ends ("\n" or "\r\n"), each whole; none when it cannot be opened.
std::optional<std::vector<std::string>> readLines(const std::string& path);
// Replaces the file whole with text, its folder made first; false when it could not be written, and the
// old file then stays.
bool replace(const std::string& path, const std::string& text);
}  // namespace DiagFile

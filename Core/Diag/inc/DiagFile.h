#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The text files of the diagnosis on the calling core's FLASH drive ("Diag/Cnt", "Diag/Buf/F<name>").
// Any thread may call it; the files of one path are written by one process.
namespace DiagFile
{
// The longest line of a diagnosis file: a buffer's line is cut to it when it is entered.
constexpr size_t MAX_LINE = 255;

// The last maxLines lines of the file without their line ends ("\n" or "\r\n"), each whole; none when
// it cannot be opened or read (a folder). A line longer than MAX_LINE is skipped: what the file holds
// beyond what its reader can keep is never held in memory. A line with a control character is garbage,
// and a last line without its line end was cut: both are skipped too. A file that cannot be read, or
// with more lines or a skipped line, is named in one line, once until it is replaced.
std::optional<std::vector<std::string>> readLines(const std::string& path, size_t maxLines);
// Replaces the file whole with text, its folder made first; false when it could not be written, and the
// old file then stays.
bool replace(const std::string& path, const std::string& text);
}  // namespace DiagFile

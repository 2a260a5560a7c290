#pragma once

#include <string>

// The one forced trace line by which a store names a file of its own that it found but could not read
// (whole): "<reader>: <path> is not read, <reason>; <kept>", where kept says what the store holds instead
// (its defaults, what was read before the fault); and the one by which it names a file of its own that it
// could not write: "<writer> : cannot write <path>". Any thread.
namespace StoredFileNotice
{
void Report(const std::string& reader, const std::string& path, const std::string& reason, const std::string& kept);
void ReportUnwritten(const std::string& writer, const std::string& path);
}  // namespace StoredFileNotice

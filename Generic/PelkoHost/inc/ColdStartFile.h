#pragma once

#include <string>

// The cold-start request in "FLASH/VersInfo.txt" beside the program: the line after a line "ColdStart"
// holds the request, which the firmware reads at its start. Any thread may call it; the dialog's thread
// writes it and the firmware's start reads it.
class ColdStartFile
{
public:
    // The file's path under the program's folder.
    static std::string PathIn(const std::string& programFolder);

    // Rewrites the file line by line, each line ended by "\n", with the line after every line
    // "ColdStart" replaced by "true". A missing file becomes an empty file. The new text is written
    // beside the file and renamed over it, so a failed write leaves the old file as it was. On failure
    // answers false with the reason in error.
    static bool RequestColdStart(const std::string& path, std::string& error);

    // The rewritten text of a file's text.
    static std::string WithColdStartRequested(const std::string& text);
};

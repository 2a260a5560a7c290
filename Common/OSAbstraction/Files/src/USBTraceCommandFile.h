#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The command file of the USB trace output: the limits in its configuration section and the trace-server
// commands of its start and end sections.
//
// Lines end with LF (a CR before it belongs to the line end); a last line without LF is not read. A line
// that holds "//" anywhere is a comment. Outside a section, "<CONFIG>" opens the configuration section and
// "<START>" the start section, or else "<END>" the end section; a section runs up to the line holding its
// closing marker. Marker lines are not stored.
class USBTraceCommandFile
{
public:
    struct Settings
    {
        uint32_t fileSizeLimit;
        uint32_t period;
        int32_t fileCount;
    };

    // Begins with the given settings, which configuration lines change.
    explicit USBTraceCommandFile(const Settings& initial);

    // Reads the open file to its end.
    void read(FILE* file);
    // Handles one line, with or without its line end.
    void handleLine(const std::string& line);

    const Settings& getSettings() const { return settings; }
    const std::vector<std::string>& getStartCommands() const { return startCommands; }
    const std::vector<std::string>& getEndCommands() const { return endCommands; }

private:
    // "FileSizeLimit", "Periode" or "NumFile" and a value; any other line changes nothing.
    void configure(const std::string& line);

    Settings settings;
    std::vector<std::string> startCommands;
    std::vector<std::string> endCommands;
    bool inConfig = false;
    bool inStart = false;
    bool inEnd = false;
};

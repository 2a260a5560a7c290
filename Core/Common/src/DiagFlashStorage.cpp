// The FLASH file of a diagnostic buffer: "Diag/Buf/F" and the buffer's name on the core's FLASH drive,
// one line per entry, oldest first, at most the buffer's number of lines. Each line is the entry's
// seconds, ", " and its text, cut to 255 characters, ended by a line feed.
#include "DiagStorage.h"

#include "FileReplacement.h"
#include "FileSystem.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr size_t MAX_LINE = 255;
constexpr size_t MAX_READ_LINE = 1000;
constexpr const char* FOLDER = "Diag/Buf";

// The text of a kept line: what follows the time stamp's ", " (the whole line when it has no comma).
std::string textOfLine(const std::string& line)
{
    const size_t comma = line.find(',');
    if (comma == std::string::npos)
        return line;
    return comma + 2 <= line.size() ? line.substr(comma + 2) : std::string();
}

class DiagFlashStorage final : public DiagStorage
{
public:
    DiagFlashStorage(const std::string& name, size_t entries)
        : path(std::string(FOLDER) + "/F" + name), entries(entries)
    {
    }

    // Reads the file, or creates it empty when there is none.
    std::deque<std::string> load() override
    {
        std::deque<std::string> texts;
        FileSystem::mkdir(FileSystem::FLASH, FOLDER);
        FILE* file = FileSystem::fopen(FileSystem::FLASH, path, "r");
        if (file == nullptr)
        {
            if (FILE* created = FileSystem::fopen(FileSystem::FLASH, path, "w"))
                (void)FileSystem::fclose(created);  // an empty file: nothing to lose
            return texts;
        }
        char buffer[MAX_READ_LINE + 2];
        while (std::fgets(buffer, sizeof buffer, file) != nullptr)
        {
            std::string line(buffer);
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            lines.push_back(line);
            if (lines.size() > entries)
                lines.pop_front();
        }
        (void)FileSystem::fclose(file);  // read only
        for (const std::string& line : lines)
            texts.push_back(textOfLine(line));
        return texts;
    }

    // Writes the file anew with the kept lines and the new one, whole or not at all: a file that cannot
    // be written, or a crash during the write, leaves it as it was.
    void store(const std::string& text, uint32_t seconds, uint32_t) override
    {
        std::string line = std::to_string(seconds) + ", " + text;
        if (line.size() > MAX_LINE)
            line.resize(MAX_LINE);
        lines.push_back(line);
        while (lines.size() > entries)
            lines.pop_front();
        std::string content;
        for (const std::string& each : lines)
            content += each + "\n";
        // The RAM entries stay whatever the file holds.
        (void)FileReplacement::Write(FileSystem::FLASH, path, FileReplacement::PER_CORE, content);
    }

private:
    const std::string path;
    const size_t entries;
    // The file's lines, oldest first.
    std::deque<std::string> lines;
};
}  // namespace

std::unique_ptr<DiagStorage> makeDiagFlashStorage(const std::string& name, size_t entries)
{
    return std::make_unique<DiagFlashStorage>(name, entries);
}

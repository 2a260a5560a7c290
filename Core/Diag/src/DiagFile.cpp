#include "DiagFile.h"

#include "FileReplacement.h"
#include "FileSystem.h"

#include <cstdio>

std::optional<std::vector<std::string>> DiagFile::readLines(const std::string& path)
{
    FILE* file = FileSystem::fopen(FileSystem::FLASH, path, "rb");
    if (file == nullptr)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (int character = std::fgetc(file); character != EOF; character = std::fgetc(file))
    {
        if (character == '\n')
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            continue;
        }
        line.push_back(static_cast<char>(character));
        open = true;
    }
    if (open)
        lines.push_back(std::move(line));
    (void)FileSystem::fclose(file);  // read only
    return lines;
}

bool DiagFile::replace(const std::string& path, const std::string& text)
{
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        FileSystem::mkdir(FileSystem::FLASH, path.substr(0, slash));
    return FileReplacement::Write(FileSystem::FLASH, path, FileReplacement::PER_CORE, text);
}

#include "DiagFile.h"

#include "FileReplacement.h"
#include "FileSystem.h"
#include "Mutex.h"
#include "StoredFileNotice.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace
{
// The files named since they were last replaced.
struct NamedFiles
{
    Mutex lock;
    std::set<std::string> paths GUARDED_BY(lock);
};

NamedFiles& namedFiles()
{
    static NamedFiles named;
    return named;
}

// Names the file that held more lines than its reader keeps (dropped) or over-long lines (skipped),
// once until it is replaced.
void reportOnce(const std::string& path, size_t kept, size_t maxLines, size_t dropped, size_t skipped)
{
    if (dropped == 0 && skipped == 0)
        return;
    {
        NamedFiles& named = namedFiles();
        MutexLock guard(named.lock);
        if (!named.paths.insert(path).second)
            return;
    }
    std::string reason;
    if (dropped != 0)
        reason = "it holds " + std::to_string(kept + dropped + skipped) + " lines, more than the " +
                 std::to_string(maxLines) + " it can keep";
    if (skipped != 0)
        reason += (reason.empty() ? "it holds " : ", and ") + std::to_string(skipped) + " lines over " +
                  std::to_string(DiagFile::MAX_LINE) + " characters";
    StoredFileNotice::Report("DiagFile", path, reason,
                             "the last " + std::to_string(kept) + " lines that fit are read");
}
}  // namespace

std::optional<std::vector<std::string>> DiagFile::readLines(const std::string& path, size_t maxLines)
{
    FILE* file = FileSystem::fopen(FileSystem::FLASH, path, "rb");
    if (file == nullptr)
        return std::nullopt;
    // The last lines as a ring: once it holds maxLines, each line takes the place of the oldest.
    std::vector<std::string> lines;
    size_t oldest = 0;
    std::string line;
    bool open = false;
    size_t dropped = 0;
    size_t skipped = 0;
    // A line grows to one character over the limit at most: then it is known to be skipped.
    const auto endLine = [&] {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > MAX_LINE)
            ++skipped;
        else if (lines.size() < maxLines)
            lines.push_back(std::move(line));
        else
        {
            ++dropped;
            if (maxLines != 0)
            {
                lines[oldest] = std::move(line);
                oldest = (oldest + 1) % maxLines;
            }
        }
        line.clear();
        open = false;
    };
    char buffer[4096];
    for (size_t count = std::fread(buffer, 1, sizeof buffer, file); count > 0;
         count = std::fread(buffer, 1, sizeof buffer, file))
        for (size_t index = 0; index < count; ++index)
        {
            if (buffer[index] == '\n')
                endLine();
            else
            {
                open = true;
                if (line.size() <= MAX_LINE + 1)
                    line.push_back(buffer[index]);
            }
        }
    if (open)
        endLine();
    (void)FileSystem::fclose(file);  // read only
    reportOnce(path, lines.size(), maxLines, dropped, skipped);
    std::rotate(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(oldest), lines.end());
    return lines;
}

bool DiagFile::replace(const std::string& path, const std::string& text)
{
    {
        NamedFiles& named = namedFiles();
        MutexLock guard(named.lock);
        named.paths.erase(path);
    }
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        FileSystem::mkdir(FileSystem::FLASH, path.substr(0, slash));
    return FileReplacement::Write(FileSystem::FLASH, path, FileReplacement::PER_CORE, text);
}

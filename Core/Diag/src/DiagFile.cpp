#include "DiagFile.h"

#include "FileReplacement.h"
#include "FileSystem.h"
#include "Mutex.h"
#include "StoredFileNotice.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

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

// What a read left out of the lines it answers.
struct LeftOut
{
    size_t dropped = 0;  // older lines beyond the ones the reader keeps
    size_t skipped = 0;  // lines over MAX_LINE characters
    size_t garbled = 0;  // lines with control characters, which no entry holds
    bool cut = false;    // the last line lacks its line end
    size_t count() const { return dropped + skipped + garbled + (cut ? 1 : 0); }
};

// Whether the line holds a control character (of ISO 8859-1; a tab is none): a byte that no entry's
// text holds, so that the line is garbage.
bool IsGarbled(const std::string& line)
{
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || (byte >= 0x7F && byte < 0xA0);
    });
}

// Names the file in one line, once until it is replaced.
void reportOnce(const std::string& path, const std::string& reason, const std::string& kept)
{
    {
        NamedFiles& named = namedFiles();
        MutexLock guard(named.lock);
        if (!named.paths.insert(path).second)
            return;
    }
    StoredFileNotice::Report("DiagFile", path, reason, kept);
}

// Names the file whose lines were left out in part.
void reportLeftOut(const std::string& path, size_t kept, size_t maxLines, const LeftOut& out)
{
    if (out.count() == 0)
        return;
    std::vector<std::string> holds;
    if (out.dropped != 0)
        holds.push_back(std::to_string(kept + out.count()) + " lines, more than the " + std::to_string(maxLines) +
                        " it can keep");
    if (out.skipped != 0)
        holds.push_back(std::to_string(out.skipped) + " lines over " + std::to_string(DiagFile::MAX_LINE) +
                        " characters");
    if (out.garbled != 0)
        holds.push_back(std::to_string(out.garbled) + " lines with control characters");
    std::string reason;
    for (const std::string& each : holds)
        reason += (reason.empty() ? "it holds " : ", and ") + each;
    if (out.cut)
        reason += (reason.empty() ? "" : ", and ") + std::string("its last line has no line end (cut)");
    reportOnce(path, reason, "the last " + std::to_string(kept) + " lines that fit are read");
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
    LeftOut out;
    // A line grows to one character over the limit at most: then it is known to be skipped.
    const auto endLine = [&] {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > MAX_LINE)
            ++out.skipped;
        else if (IsGarbled(line))
            ++out.garbled;
        else if (lines.size() < maxLines)
            lines.push_back(std::move(line));
        else
        {
            ++out.dropped;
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
    const bool failed = std::ferror(file) != 0;
    (void)FileSystem::fclose(file);  // read only
    if (failed)
    {
        reportOnce(path, FileSystem::isDirectory(FileSystem::FLASH, path) ? "it is a folder" : "it cannot be read",
                   "no line is read");
        return std::nullopt;
    }
    // Every line of the file ends with its line end: one without was cut as it was written.
    out.cut = open;
    reportLeftOut(path, lines.size(), maxLines, out);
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

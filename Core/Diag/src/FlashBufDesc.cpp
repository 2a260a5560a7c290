#include "FlashBufDesc.h"

#include "DiagFile.h"
#include "DiagFlashProcess.h"
#include "DiagFlashSignal.h"
#include "DiagKinds.h"
#include "DiagTrace.h"
#include "FileSystem.h"
#include "Trace.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// The text of a stored line without its time stamp: what begins two characters after the first comma.
std::string withoutStamp(const std::string& line)
{
    const size_t comma = line.find(',');
    if (comma == std::string::npos)
        return line;
    return comma + 2 <= line.size() ? line.substr(comma + 2) : std::string();
}
}  // namespace

void FlashBufDesc::init()
{
    path = FOLDER + name;
    if (!FileSystem::exists(FileSystem::FLASH, path))
    {
        (void)DiagFile::replace(path, "");  // without a drive the buffer lives in RAM
        lineCount = 0;
    }
    RamBufDesc::init();
    const std::vector<std::string> lines = DiagFile::readLines(path, entryCount()).value_or(std::vector<std::string>{});
    for (const std::string& line : lines)
        push(getTimeMode() == DIAG_TS_NONE ? withoutStamp(line) : line);
    lastEntryTime = 0;
    if (!lines.empty() && lines.back().find(',') != std::string::npos)
        lastEntryTime = static_cast<uint32_t>(std::strtoul(lines.back().c_str(), nullptr, 10));
}

void FlashBufDesc::send(const std::string& text, int32_t lines, int32_t kept) const
{
    (new DiagFlashSignal(path, text, lines, kept))->Send(DiagFlashProcess::flashProcessPid());
}

void FlashBufDesc::enter(const DiagEntry& entry)
{
    std::string line = std::to_string(entry.seconds) + ", " + entry.text;
    if (line.size() > MAX_LINE)
        line.resize(MAX_LINE);
    send(line + "\n", 1, getEntryCount());
    DiagEntry cut = entry;
    if (cut.text.size() > MAX_LINE)
        cut.text.resize(MAX_LINE);
    RamBufDesc::enter(cut);
}

template <class Value>
void FlashBufDesc::sendValues(const Value* values, uint32_t count)
{
    clear();
    const size_t stored = std::min<size_t>(count, entryCount());
    std::string text;
    for (size_t index = 0; index < stored; ++index)
        text += valueLine(values[index], MAX_LINE) + "\n";
    send(text, static_cast<int32_t>(stored), getEntryCount());
}

void FlashBufDesc::enterValues32(const int32_t* values, uint32_t count)
{
    sendValues(values, count);
    RamBufDesc::enterValues32(values, count);
}

void FlashBufDesc::enterValues64(const int64_t* values, uint32_t count)
{
    sendValues(values, count);
    RamBufDesc::enterValues64(values, count);
}

void FlashBufDesc::dump()
{
    traceDumpHeader();
    const auto lines = DiagFile::readLines(path, entryCount());
    if (!lines)
        return;
    for (const std::string& line : *lines)
        TRACE_PRINTF(diagTrace(), 1, "%s", line.c_str());
    lineCount = static_cast<int32_t>(lines->size());
}

void FlashBufDesc::reset()
{
    // Appends still queued for the file are written first: nothing entered before the reset is kept.
    send("", 0, 0);
    RamBufDesc::reset();
}

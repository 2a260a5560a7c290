#include "RamBufDesc.h"

#include "DiagKinds.h"
#include "DiagTrace.h"
#include "OSUtilClock.h"
#include "Trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{
// The buffer's format applied to one value; the format is the buffer's own, given by the code that
// registered it.
std::string formatOne(const char* format, ...)
{
    char text[RamBufDesc::MAX_LINE + 1];
    va_list arguments;
    va_start(arguments, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
#pragma GCC diagnostic pop
    va_end(arguments);
    return length < 0 ? std::string() : std::string(text);
}
}  // namespace

TraceScope& diagTrace()
{
    static TraceScope scope("DiagTrace");
    return scope;
}

namespace
{
[[maybe_unused]] const TraceScope& registeredDiagTrace = diagTrace();
}  // namespace

void RamBufDesc::init() { lines.assign(entryCount(), std::string()); }

void RamBufDesc::push(const std::string& line)
{
    if (!lines.empty())
        lines.pop_back();
    lines.push_front(line);
}

void RamBufDesc::enter(const DiagEntry& entry)
{
    push(entryLine(entry));
    lastEntryTime = entry.seconds;
}

std::string RamBufDesc::entryLine(const DiagEntry& entry) const
{
    char stamp[32] = "";
    if (getTimeMode() == DIAG_TS_SECONDS)
        std::snprintf(stamp, sizeof stamp, "%lu, ", static_cast<unsigned long>(entry.seconds));
    else if (getTimeMode() == DIAG_TS_MILLISECONDS)
        std::snprintf(stamp, sizeof stamp, "%lu, %03lu, ", static_cast<unsigned long>(entry.seconds),
                      static_cast<unsigned long>(entry.milliseconds));
    std::string line = stamp + entry.text;
    if (line.size() > MAX_LINE)
        line.resize(MAX_LINE);
    return line;
}

std::string RamBufDesc::valueLine(int32_t value, size_t length) const
{
    return formatOne(getFormat().c_str(), static_cast<int>(value)).substr(0, length);
}

std::string RamBufDesc::valueLine(int64_t value, size_t length) const
{
    return formatOne(getFormat().c_str(), static_cast<long long>(value)).substr(0, length);
}

template <class Value>
void RamBufDesc::storeValues(const Value* values, uint32_t count)
{
    clear();
    const size_t stored = std::min<size_t>(count, entryCount());
    for (size_t index = 0; index < stored; ++index)
        lines.push_front(valueLine(values[index], VALUE_LINE));
    lastEntryTime = static_cast<uint32_t>(OSUtil::GetTime());
}

void RamBufDesc::enterValues32(const int32_t* values, uint32_t count) { storeValues(values, count); }

void RamBufDesc::enterValues64(const int64_t* values, uint32_t count) { storeValues(values, count); }

void RamBufDesc::dump()
{
    traceDumpHeader(", last " + std::to_string(lastEntryTime));
    for (const std::string& line : lines)
        if (!line.empty())
            TRACE_PRINTF(diagTrace(), 1, "%s", line.c_str());
}

void RamBufDesc::copyEntries(std::deque<std::string>& out)
{
    for (const std::string& line : lines)
        if (!line.empty())
            out.push_front(line);
}

void RamBufDesc::getInfo(DiagBufInfo& info)
{
    BufDesc::getInfo(info);
    info.lastEntryTime = lastEntryTime;
}

void RamBufDesc::clear() { lines.clear(); }

void RamBufDesc::reset()
{
    clear();
    lines.assign(entryCount(), std::string());
}

#include "Trace.h"

#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "SigTraceText.h"
#include "SignalHandle.h"
#include "TraceIntBuffer.h"
#include "TraceServer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <vector>

namespace
{
constexpr size_t FORMAT_AREA = 1000;

// The mask of the calling block in masks, or false when the block has none.
bool findBlockMask(const TraceBlockMasks& masks, uint32_t& mask)
{
    const int32_t block = OSUtil::GetCurrentBlock();
    if (block == TraceBlockMasks::FREE_BLOCK)
        return false;
    for (int index = 0; index < TraceBlockMasks::SLOT_COUNT; ++index)
    {
        const TraceBlockMasks::Slot& slot = masks.SlotAt(index);
        if (slot.block == block)
        {
            mask = slot.value;
            return true;
        }
    }
    return false;
}

bool hasAll(uint32_t mask, uint32_t bits)
{
    return (mask & bits) == bits;
}

// The prefix of a new line, built from the prefix flags in their fixed order.
std::string buildPrefix(const char* file, int line)
{
    const uint32_t flags = TraceServer::GetPrefixFlags();
    if (flags == 0)
        return std::string();
    std::string prefix;
    char item[64];
    if ((flags & TraceServer::PREFIX_FILE) != 0)
    {
        prefix += "file ";
        prefix += file != nullptr ? file : "";
        prefix += ' ';
    }
    if ((flags & TraceServer::PREFIX_LINE) != 0)
    {
        std::snprintf(item, sizeof(item), "%4lu ", static_cast<unsigned long>(static_cast<uint32_t>(line)));
        prefix += item;
    }
    if ((flags & TraceServer::PREFIX_FILE) != 0)
        prefix += ":\n";
    if ((flags & TraceServer::PREFIX_BLOCK) != 0)
    {
        std::snprintf(item, sizeof(item), "0x%08" PRIx32 " ", static_cast<uint32_t>(OSUtil::GetCurrentBlock()));
        prefix += item;
    }
    if ((flags & TraceServer::PREFIX_PROCESS) != 0)
    {
        std::snprintf(item, sizeof(item), "0x%08" PRIx32 " ", static_cast<uint32_t>(OSUtil::GetCurrentPid()));
        prefix += item;
    }
    if ((flags & TraceServer::PREFIX_TIME) != 0)
    {
        // Formatted without reading the clock through GetTime, whose sub-second count a trace line must
        // not advance.
        if (OSUtil::FormatTime(item, sizeof(item), "%Y-%m-%d %H:%M:%S ") > 0)
            prefix += item;
    }
    if ((flags & TraceServer::PREFIX_TICKS) != 0)
    {
        std::snprintf(item, sizeof(item), "%08lu ", static_cast<unsigned long>(OSUtil::GetMsTicks()));
        prefix += item;
    }
    return prefix;
}

// Formats into an area of size characters (the terminating zero included); longer results are cut.
std::string formatBounded(size_t size, const char* format, va_list arguments)
{
    std::vector<char> area(size);
    int length = std::vsnprintf(area.data(), area.size(), format, arguments);
    if (length < 0)
        return std::string();
    return std::string(area.data(), std::min(static_cast<size_t>(length), size - 1));
}

template <typename Value>
void traceValue(const Value& value, int hexDigits, const char* name, const char* file, int line,
                const TraceBlockMasks& masks)
{
    SigTraceStream* traceLine = TraceBegin(file, line);
    std::ostringstream& stream = traceLine->stream();
    stream << "  " << name << " = " << value;
    if (hexDigits > 0)
        stream << "  (0x" << std::hex << std::setfill('0') << std::setw(hexDigits) << value << ")";
    TraceEnd(traceLine, TraceScope::VAR, masks);
}
} // namespace

bool TraceIsEnabled(uint32_t levelBit, const TraceBlockMasks& masks)
{
    if (TraceServer::IgnoresBlockMasks(OSUtil::GetCurrentBlock()))
        return true;
    uint32_t mask = 0;
    if (!findBlockMask(masks, mask))
        return false;
    return hasAll(mask, levelBit | TraceScope::STREAM) || hasAll(mask, levelBit | TraceScope::ASYNC);
}

bool TraceIsMaskEnabled(uint32_t bits, const TraceBlockMasks& masks)
{
    if (TraceServer::IgnoresBlockMasks(OSUtil::GetCurrentBlock()))
        return true;
    uint32_t mask = 0;
    return findBlockMask(masks, mask) && hasAll(mask, bits);
}

bool TraceIsScopeMaskEnabled(const TraceScope& scope, uint32_t bits)
{
    if (!hasAll(scope.getMask(), bits))
        return false;
    const TraceBlockMasks masks = scope.copyOfBlockMasks();
    return TraceIsMaskEnabled(bits, masks);
}

SigTraceStream* TraceBegin(const char* file, int line)
{
    SigTraceStream* traceLine = new SigTraceStream();
    // Most lines have no prefix: they spare the stream's insertion.
    const std::string prefix = buildPrefix(file, line);
    if (!prefix.empty())
        traceLine->stream() << prefix;
    return traceLine;
}

SigTraceText* TraceBeginText(const char* file, int line)
{
    return new SigTraceText(buildPrefix(file, line));
}

void TraceEnd(SigTrace* line, uint32_t bits, const TraceBlockMasks& masks)
{
    const SignalHandle<SigTrace> held(line);
    TraceServer::RouteLine(*held, bits, masks);
}

void TraceEndForced(SigTrace* line)
{
    const SignalHandle<SigTrace> held(line);
    TraceServer::RouteForcedLine(*held);
}

void TraceVPrintf(SigTraceText* line, const char* format, va_list arguments)
{
    line->text() += formatBounded(std::strlen(format) + FORMAT_AREA, format, arguments);
}

void TracePrintf(SigTraceText* line, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    TraceVPrintf(line, format, arguments);
    va_end(arguments);
}

std::string TraceFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatBounded(FORMAT_AREA, format, arguments);
    va_end(arguments);
    return text;
}

void TraceData(const char* file, int line, const void* data, uint32_t length, const TraceBlockMasks& masks)
{
    if (length == 0)
        return;
    constexpr uint32_t ROW = 16;
    constexpr uint32_t MIDDLE = 8;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    SigTraceStream* traceLine = TraceBegin(file, line);
    std::ostringstream& stream = traceLine->stream();
    stream << std::hex << std::setfill('0');
    char characters[ROW + 1] = {};
    for (uint32_t index = 0; index < length; ++index)
    {
        const uint32_t position = index % ROW;
        if (position == 0)
        {
            if (index > 0)
                stream << "| " << characters;
            stream << "\n0x" << std::setw(sizeof(void*) * 2) << reinterpret_cast<uintptr_t>(bytes + index)
                   << ": ";
        }
        if (position == MIDDLE)
            stream << ' ';
        stream << std::setw(2) << static_cast<unsigned>(bytes[index]) << ' ';
        characters[position] = (bytes[index] >= 0x20 && bytes[index] < 0x7F) ? static_cast<char>(bytes[index]) : '.';
    }
    const uint32_t used = length % ROW;
    if (used != 0)
    {
        for (uint32_t position = used; position < ROW; ++position)
        {
            if (position == MIDDLE)
                stream << ' ';
            stream << "   ";
            characters[position] = ' ';
        }
    }
    stream << "| " << characters << '\n';
    TraceEnd(traceLine, TraceScope::DATA, masks);
}

void TraceVar(int8_t value, const char* name, const char* file, int line, const TraceBlockMasks& masks)
{
    traceValue(static_cast<char>(value), 2, name, file, line, masks);
}
void TraceVar(uint8_t value, const char* name, const char* file, int line, const TraceBlockMasks& masks)
{
    traceValue(static_cast<char>(value), 2, name, file, line, masks);
}
void TraceVar(char value, const char* name, const char* file, int line, const TraceBlockMasks& masks)
{
    traceValue(value, 2, name, file, line, masks);
}
void TraceVar(int16_t value, const char* name, const char* file, int line, const TraceBlockMasks& masks)
{
    traceValue(value, 4, name, file, line, masks);
}
void TraceVar(uint16_t value, const char* name, const char* file, int line, const TraceBlockMasks& masks)
{
    traceValue(value, 4, name, file, line, masks);
}
void TraceVar(int32_t value, const char* name, const char* file, int line, const TraceBlockMasks& masks)
{
    traceValue(value, 8, name, file, line, masks);
}
void TraceVar(uint32_t value, const char* name, const char* file, int line, const TraceBlockMasks& masks)
{
    traceValue(value, 8, name, file, line, masks);
}
void TraceVar(double value, const char* name, const char* file, int line, const TraceBlockMasks& masks)
{
    traceValue(value, 0, name, file, line, masks);
}
void TraceVar(const char* value, const char* name, const char* file, int line, const TraceBlockMasks& masks)
{
    traceValue(value != nullptr ? value : "", 0, name, file, line, masks);
}
void TraceVar(const std::string& value, const char* name, const char* file, int line,
              const TraceBlockMasks& masks)
{
    traceValue(value, 0, name, file, line, masks);
}

void TraceRawMessage(const char* text)
{
    TraceIntBuffer::instance().push(text);
}

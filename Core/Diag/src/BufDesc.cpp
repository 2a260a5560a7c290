/*
 * Base behaviour of the buffer descriptors: storage operations that do nothing until a derived
 * descriptor overrides them, plus the axis and info fields they share.
 */
#include "BufDesc.h"

#include "DiagTrace.h"
#include "Trace.h"

BufDesc::BufDesc(const std::string& name, const std::string& format, int32_t kind, int32_t entries, int32_t timeMode)
    : name(name), format(format), kind(kind), entries(entries), timeMode(timeMode)
{
}

BufDesc::~BufDesc() = default;

void BufDesc::prepare(uint32_t&) {}

void BufDesc::init() {}

void BufDesc::enter(const DiagEntry&) {}

void BufDesc::enterValues32(const int32_t*, uint32_t) {}

void BufDesc::enterValues64(const int64_t*, uint32_t) {}

void BufDesc::dump() {}

void BufDesc::copyEntries(std::deque<std::string>&) {}

// Fills in only what this base holds; the time of the last entry is not among it.
void BufDesc::getInfo(DiagBufInfo& info)
{
    info.timeMode = timeMode;
    info.infoText = infoText;
    info.axisReference = axisReference;
    info.axisLength = axisLength;
    info.axisFlag = axisFlag;
}

void BufDesc::clear() {}

void BufDesc::reset() {}

void BufDesc::setAxis(uintptr_t reference, int32_t length)
{
    axisReference = reference;
    axisLength = length;
    axisFlag = 1;
}

void BufDesc::traceDumpHeader(const std::string& more) const
{
    const std::string header = "*** " + name + ", \"" + format + "\", mem " + std::to_string(kind) + ", num " +
                               std::to_string(entries) + ", time stamp " + std::to_string(timeMode) + more;
    TRACE_PRINTF(diagTrace(), 1, "\n");
    // The header goes through "%s" because it contains the buffer's own format, whose "%d" would
    // otherwise be read as a conversion with no argument behind it.
    TRACE_PRINTF(diagTrace(), 1, "%s", header.c_str());
}

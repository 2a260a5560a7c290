/*
 * Keeps the record of where one run or analysis begins: its id, the ring buffer segment it starts
 * in and, per source, the first consecutive number. A bracket starts out blank, gets its id either
 * together with a segment or from outside without one, and then collects one start number per
 * source. Reset makes it blank again for its next use. The list and test texts are built from the
 * same state.
 */
#include "BracketsInformation.h"

#include "Assertion.h"
#include "ListSignal.h"
#include "OSUtilClock.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope bracketScope("ReStoBracketsInformation");

// A 32-bit word as the lists print it: unsigned decimal.
std::string word(uint32_t value)
{
    return std::to_string(value);
}
}  // namespace

BracketsInformation::BracketsInformation() = default;

BracketsInformation::~BracketsInformation() = default;

// Needed before a bracket is used again: SetBracketsInfo panics while a segment is set, and a
// start number left over would clash with the source's next one.
void BracketsInformation::Reset()
{
    startNumbers.clear();
    id.Clear();
    segment = -1;
}

void BracketsInformation::TakeId(const ResultDataId& given)
{
    id.CopyFrom(given);
    // An id without a time stamp gets the current time; one that brings its own keeps it.
    if (id.TimeStamp == 0)
        id.TimeStamp = static_cast<uint32_t>(OSUtil::GetTime());
}

void BracketsInformation::SetExternalBracketsInfo(const ResultDataId& given)
{
    TRACE_STREAM(bracketScope, 1,
                 "ReStoBracketsInformation: SetExternalBracketsInfo"
                     << " AnaId=" << given.AnaID << " RunId=" << given.RunID);
    // Segment and start numbers stay as they are, so this also works on a bracket that sources
    // have already entered.
    TakeId(given);
}

void BracketsInformation::SetBracketsInfo(int16_t value, const ResultDataId& given)
{
    TRACE_STREAM(bracketScope, 1,
                 "ReStoBracketsInformation: SetBracketsInfo Segment=" << value << " AnaId=" << given.AnaID
                                                                      << " RunId=" << given.RunID);
    if (value == -1)
    {
        PANIC("BracketsInformation::SetBracketsInfo segment");
        return;
    }
    if (segment != -1)
    {
        PANIC("BracketsInformation::SetBracketsInfo segment already set");
        return;
    }
    segment = value;
    TakeId(given);
}

void BracketsInformation::AddStartConsecNumber(int32_t sourceId, uint32_t number)
{
    TRACE_STREAM(bracketScope, 2,
                 "ReStoBracketsInformation: AddStartConsecNumber sourceId=" << sourceId << " ConsecNum=" << number);
    // emplace doesn't overwrite: for a source already listed the first start number stays and the
    // call panics.
    if (!startNumbers.emplace(sourceId, number).second)
        PANIC("BracketsInformation::AddStartConsecNumber source already listed");
}

bool BracketsInformation::GetStartConsec(int32_t sourceId, uint32_t& number) const
{
    const auto found = startNumbers.find(sourceId);
    if (found == startNumbers.end())
        return false;
    // Written only when the source is listed; otherwise the caller's value is unchanged.
    number = found->second;
    return true;
}

void BracketsInformation::RemoveSource(int32_t sourceId)
{
    startNumbers.erase(sourceId);
}

void BracketsInformation::ListBracketsInformation(ListSignal& list, const std::map<int32_t, std::string>& names,
                                                  ListForm form) const
{
    // One line per source, in ascending source id; a bracket without start numbers adds no line.
    for (const auto& [sourceId, number] : startNumbers)
    {
        const auto name = names.find(sourceId);
        if (name == names.end())
        {
            PANIC("racketsInformation::ListBracketsInformation");
            continue;
        }
        if (form == ListForm::BRACKETS)
            list.addLine("DABUF:BRACKETS " + name->second + "," + word(id.BatchID) + "," + word(id.AnaID) + "," +
                         word(id.RunID) + "," + word(number) + "," + word(id.TimeStamp) + "," + word(id.BatchExtra) +
                         "," + word(id.AnaExtra) + "," + word(id.RunExtra));
        else
            list.addLine("DABUF:RUNS " + name->second + "," + word(id.AnaID) + "," + word(id.RunID) + "," +
                         word(number));
    }
}

std::string BracketsInformation::TestText() const
{
    std::string text = std::to_string(segment) + "," + word(id.AnaID) + "," + word(id.RunID);
    for (const auto& [sourceId, number] : startNumbers)
        text += "," + word(static_cast<uint32_t>(sourceId)) + "," + word(number);
    return text + ";";
}

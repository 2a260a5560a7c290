/*
 * Manages a fixed stock of brackets that move between a free list and a used list. New brackets
 * enter the used list at the front, so its back is the oldest. The first data of a run or an
 * announcement from outside takes a bracket, and later sources with the same ids join it. Readers
 * search from the oldest end for a start number, and brackets go back to the free list when their
 * segment is discarded.
 */
#include "BracketsOperator.h"

#include "Assertion.h"
#include "ListSignal.h"
#include "ResultDataId.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope operatorScope("ReStoBracketsOperator");

// An id that belongs to no run or analysis: neither a batch nor an analysis.
bool marksNothing(const ResultDataId& id)
{
    return !id.HasAnaId() && !id.HasBatchId();
}

// Each of the wanted batch, analysis and run that is not 0 equals the bracket's.
bool matches(const ResultDataId& wanted, const ResultDataId& bracket)
{
    return (!wanted.HasRunId() || wanted.SameRunId(bracket)) && (!wanted.HasAnaId() || wanted.SameAnaId(bracket)) &&
           (!wanted.HasBatchId() || wanted.SameBatchId(bracket));
}
}  // namespace

BracketsOperator::BracketsOperator(int32_t numberOfBrackets)
{
    if (numberOfBrackets < 9)
        PANIC("BracketsOperator::BracketsOperator");
    // All brackets are made here; later calls only move them between the two lists.
    for (int32_t count = 0; count < numberOfBrackets; ++count)
        freeBrackets.push_back(std::make_unique<BracketsInformation>());
}

BracketsOperator::~BracketsOperator() = default;

void BracketsOperator::AddNewSource(const std::string& name, int32_t sourceId)
{
    TRACE_STREAM(operatorScope, 1, "ReStoBracketsOperator::AddNewSource");
    // An id already present keeps its first name.
    sourceNames.emplace(sourceId, name);
}

void BracketsOperator::RemoveSource(int32_t sourceId)
{
    TRACE_STREAM(operatorScope, 1, "ReStoBracketsOperator::RemoveSource");
    sourceNames.erase(sourceId);
    // Name and start numbers go together, because listing panics on a start number whose source
    // has no name. The brackets themselves stay in use, even with no source left.
    for (const auto& bracket : usedBrackets)
        bracket->RemoveSource(sourceId);
}

// True when the start number was handed to a bracket; false for an id with neither batch nor
// analysis, an unknown source, or no bracket to be had.
bool BracketsOperator::SetBracketsInformation(int16_t segment, int32_t sourceId, uint32_t number,
                                              const ResultDataId& id)
{
    if (marksNothing(id))
        return false;
    if (!sourceNames.contains(sourceId))
    {
        PANIC("BracketsOperator::SetBracketsInformation");
        return false;
    }
    TRACE_STREAM(operatorScope, 1,
                 "ReStoBracketsOperator::SetBracketsInformation "
                     << "Segment=" << segment << " SourceId=" << sourceId << " ConsecNum=" << number);
    BracketsInformation* bracket = FindBracketsInformation(id);
    if (bracket == nullptr)
    {
        std::unique_ptr<BracketsInformation> taken = GetFreeBracketsInformation();
        if (taken == nullptr)
            return false;
        taken->SetBracketsInfo(segment, id);
        bracket = taken.get();
        // The raw pointer taken before the move stays valid, since only ownership passes to the
        // list.
        usedBrackets.push_front(std::move(taken));
    }
    else if (bracket->GetSegment() == -1)
        bracket->SetSegment(segment);
    bracket->AddStartConsecNumber(sourceId, number);
    return true;
}

// Announces an id before or after its data. A new bracket has no segment and no start numbers yet,
// so readers can't find it until a source enters; a known one only takes the id anew.
void BracketsOperator::SetBracketsInformation(const ResultDataId& id)
{
    if (marksNothing(id))
        return;
    TRACE_STREAM(operatorScope, 1, "ReStoBracketsOperator::SetBracketsInformation ");
    BracketsInformation* bracket = FindBracketsInformation(id);
    if (bracket == nullptr)
    {
        std::unique_ptr<BracketsInformation> taken = GetFreeBracketsInformation();
        if (taken == nullptr)
            return;
        bracket = taken.get();
        usedBrackets.push_front(std::move(taken));
    }
    bracket->SetExternalBracketsInfo(id);
}

BracketsInformation* BracketsOperator::FindBracketsInformation(const ResultDataId& id)
{
    for (const auto& bracket : usedBrackets)
    {
        if (bracket->SameIds(id))
            return bracket.get();
    }
    return nullptr;
}

std::unique_ptr<BracketsInformation> BracketsOperator::GetFreeBracketsInformation()
{
    // With no free bracket left, the oldest used one is given up, and its run can no longer be
    // found by readers. Null comes back only when both lists are empty.
    std::list<std::unique_ptr<BracketsInformation>>& from = freeBrackets.empty() ? usedBrackets : freeBrackets;
    if (from.empty())
        return nullptr;
    std::unique_ptr<BracketsInformation> bracket = std::move(from.back());
    from.pop_back();
    bracket->Reset();
    return bracket;
}

// Searches oldest first, so an incomplete id finds the earliest match. With analysis 5 wanted, run
// 0, and runs 1 and 2 of it stored in that order, the bracket of run 1 is found and id becomes
// analysis 5, run 1. Brackets the source hasn't entered are passed over, and id is unchanged when
// nothing fits.
BracketsInformation* BracketsOperator::FindBracketsForRead(int32_t sourceId, ResultDataId& id)
{
    for (auto bracket = usedBrackets.rbegin(); bracket != usedBrackets.rend(); ++bracket)
    {
        uint32_t number = 0;
        if ((*bracket)->GetStartConsec(sourceId, number) && matches(id, (*bracket)->GetId()))
        {
            id.CopyFrom((*bracket)->GetId());
            return bracket->get();
        }
    }
    return nullptr;
}

bool BracketsOperator::FindStartConsec(int32_t sourceId, ResultDataId& id, uint32_t& number)
{
    const BracketsInformation* bracket = FindBracketsForRead(sourceId, id);
    return bracket != nullptr && bracket->GetStartConsec(sourceId, number);
}

void BracketsOperator::DiscardBracketsOfSegment(int16_t segment)
{
    // Works from the oldest end and stops at the first bracket with a different segment number, so
    // it relies on segments being discarded oldest first.
    while (!usedBrackets.empty() && usedBrackets.back()->GetSegment() == segment)
    {
        freeBrackets.push_front(std::move(usedBrackets.back()));
        usedBrackets.pop_back();
    }
}

void BracketsOperator::TestBracket(std::string& text) const
{
    text = "TestBracket: ";
    for (const auto& bracket : usedBrackets)
        text += bracket->TestText();
}

void BracketsOperator::ListAll(ListSignal& list, BracketsInformation::ListForm form) const
{
    // Newest bracket first, the opposite of the search order for readers.
    for (const auto& bracket : usedBrackets)
        bracket->ListBracketsInformation(list, sourceNames, form);
}

void BracketsOperator::ListBrackets(ListSignal& list) const
{
    list.addLine("DABUF:BRACKETS");
    ListAll(list, BracketsInformation::ListForm::BRACKETS);
}

void BracketsOperator::ListRuns(ListSignal& list) const
{
    list.addLine("DABUF:RUNS");
    ListAll(list, BracketsInformation::ListForm::RUNS);
}

#include "SegmentCuInfo.h"

#include "Assertion.h"
#include "FatSegmentReadInterface.h"
#include "ReStoCalculate.h"
#include "SegmentCuOperatorInterface.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope cuInfoScope("ReStoSegmentCuInfo");
}  // namespace

SegmentCuInfo::SegmentCuInfo(int16_t segment, int32_t cuId, SegmentCuOperatorInterface* cuOperator)
    : cuId(cuId), segment(segment), cuOperator(cuOperator)
{
    Notify(false, segment);
}

SegmentCuInfo::~SegmentCuInfo()
{
    Notify(false, -1);
}

void SegmentCuInfo::Notify(bool available, int16_t segmentNumber)
{
    if (cuOperator == nullptr)
        return;
    cuOperator->SetEntryAvailable(available);
    cuOperator->SetSegment(segmentNumber);
}

void SegmentCuInfo::SetState(State value, uint32_t number)
{
    state = value;
    storedNumber = number;
    if (cuOperator != nullptr)
        cuOperator->SetEntryAvailable(state == ENTRY_AVAILABLE);
}

void SegmentCuInfo::NewEntry(int16_t newPosition)
{
    if (state != AT_END)
        return;
    position = newPosition;
    SetState(ENTRY_AVAILABLE, 0);
    first = true;
}

bool SegmentCuInfo::ReadEntry(FatSegmentReadInterface& fat, int16_t& positionOut, uint32_t& length)
{
    TRACE_STREAM(cuInfoScope, 2, "SegmentCuInfo::ReadEntry ");
    if (state == AT_END)
        return false;
    if (state != ENTRY_AVAILABLE)
    {
        PANIC("SegmentCuInfo::ReadEntry");
        return false;
    }
    bool read = true;
    uint32_t firstNumber = 0;
    if (first)
    {
        TRACE_STREAM(cuInfoScope, 4, "SegmentCuInfo::ReadEntry FIRST");
        fat.GetEntry(firstNumber, length, position);
        first = false;
    }
    else
    {
        TRACE_STREAM(cuInfoScope, 4, "SegmentCuInfo::ReadEntry NEXT");
        if (!fat.GetNextEntry(firstNumber, length, position))
        {
            SetState(AT_END, 0);
            read = false;
        }
    }
    positionOut = position;
    TRACE_STREAM(cuInfoScope, 2, "SegmentCuInfo::ReadEntry Has read(pos=" << position << ", answ=" << (read ? 1 : 0));
    return read;
}

void SegmentCuInfo::SetReadPosition(FatSegmentReadInterface* fat, int16_t start, uint32_t number)
{
    TRACE_STREAM(cuInfoScope, 1, "SegmentCuInfo::SetReadPosition StartPos=" << start << ", Consec=" << number);
    position = start;
    first = true;
    if (fat == nullptr)
    {
        SetState(WAITING_FOR_FAT, number);
        return;
    }
    SetState(ENTRY_AVAILABLE, number);
    if (start == -1)
    {
        PANIC("SegmentCuInfo::SetReadPosition");
        return;
    }
    if (number == 0)
        return;
    // Walk the source's chain until the entry whose range holds the number; past the last entry the
    // reader stays at the last one.
    uint32_t previousFirst = 0;
    uint32_t length = 0;
    fat->GetEntry(previousFirst, length, position);
    int16_t previous = position;
    for (;;)
    {
        int16_t next = previous;
        uint32_t nextFirst = 0;
        if (!fat->GetNextEntry(nextFirst, length, next))
        {
            position = previous;
            return;
        }
        if (ReStoDef::ConsecInRange(previousFirst, nextFirst, number))
        {
            position = number == nextFirst ? next : previous;
            return;
        }
        previous = next;
        previousFirst = nextFirst;
    }
}

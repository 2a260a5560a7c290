#include "ReStoRecordBase.h"

#include "Assertion.h"

#include <string>

ReStoRecordBase::ReStoRecordBase(int32_t area) : area(area) {}

ReStoRecordBase::~ReStoRecordBase() = default;

void ReStoRecordBase::SetRequest(int32_t access, int16_t newSegment, int16_t newEntry, int16_t tag)
{
    mAccess = access;
    segment = newSegment;
    entry = newEntry;
    requestTag = tag;
    startBlock = 0;
}

void ReStoRecordBase::SetReadDataRequest(int16_t newSegment, int16_t newEntry, int16_t tag)
{
    SetRequest(READ_REQUESTED, newSegment, newEntry, tag);
}

void ReStoRecordBase::SetReadFatRequest(int16_t newSegment)
{
    SetRequest(READ_REQUESTED, newSegment, -1, 0);
}

void ReStoRecordBase::SetWriteDataRequest(int16_t newSegment, int16_t newEntry)
{
    SetRequest(WRITE_REQUESTED, newSegment, newEntry, 0);
}

void ReStoRecordBase::SetWriteFatRequest(int16_t newSegment)
{
    SetRequest(WRITE_REQUESTED, newSegment, -1, 0);
}

void ReStoRecordBase::SetRequestCanceled()
{
    if (mAccess == WRITE_REQUESTED)
        mAccess = WRITE_CANCELLED;
    else if (mAccess == READ_REQUESTED)
        mAccess = READ_CANCELLED;
    else
        PANIC(("ReStoRecordBase::SetRequestCanceled - mAccess = " + std::to_string(mAccess)).c_str());
}

void ReStoRecordBase::CompleteRequest()
{
    if (mAccess == READ_REQUESTED)
        mAccess = READ_DONE;
    else if (mAccess == WRITE_REQUESTED)
        mAccess = WRITE_DONE;
}

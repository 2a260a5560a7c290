/*
 * Header that adds only a run id to the base header; Fill sets it and Serialize handles it after
 * the base fields.
 */
#include "RawDataSourceStartHeader.h"

#include "SerializeBase.h"

RawDataSourceStartHeader::RawDataSourceStartHeader(uint8_t headerId) : RawDataHeader(CheckedId(headerId, 5, 7)) {}

void RawDataSourceStartHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataHeader::Serialize(mode, cursor, remaining);
    SerializeBase::serializeI32(runId, mode, cursor, remaining);
}

void RawDataSourceStartHeader::Fill(int32_t runIdValue) { runId = runIdValue; }

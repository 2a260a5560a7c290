#pragma once

#include <cstdint>

// What a reader's place in a segment tells the reader's lasting read state: the segment it is in and
// whether an entry is there to read. Used only on the thread of the result data process.
class SegmentCuOperatorInterface
{
public:
    virtual ~SegmentCuOperatorInterface() = default;
    // -1: the reader is in no segment.
    virtual void SetSegment(int16_t segment) = 0;
    virtual void SetEntryAvailable(bool available) = 0;
};

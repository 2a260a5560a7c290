#pragma once

#include <cstdint>

// The one call a reader's read state makes back into the segment operator: whether the reader is due
// for a read request (an entry available, data asked for, no request under way). Used only on the
// thread of the result data process.
class SegmentOperatorInterface
{
public:
    virtual ~SegmentOperatorInterface() = default;
    virtual void FollowUpCuOperator(int32_t cuId, bool set) = 0;
};

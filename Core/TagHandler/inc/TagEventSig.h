#pragma once

#include <cstdint>

#include "SigBase.h"

// The event the tag handler sends to a registered client when a tag becomes active; its status word is
// 0 when the tag is usable. Only the thread that holds it touches it.
class TagEventSig : public SigBase
{
    TYPED_OBJECT(TagEventSig)

public:
    TagEventSig();
    explicit TagEventSig(uint32_t status);
    ~TagEventSig() override;

    // After the header: the status word.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint32_t getStatus() const { return status; }
    void setStatus(uint32_t value) { status = value; }

private:
    uint32_t status = 0;
};

#pragma once

#include <cstdint>
#include <vector>

#include "RemoteSig.h"

// The analog-output service's current channel values, from provider to user. Travels whole; each value
// carries its low 24 bits. Only the process that holds the signal touches it.
class RemoteAnalogOutDataSig : public RemoteSig
{
    TYPED_OBJECT(RemoteAnalogOutDataSig)

public:
    static constexpr uint32_t CLASS_ID = 60;
    // The count travels in one byte: no more values than this are sent.
    static constexpr uint32_t MAX_VALUES = 255;

    RemoteAnalogOutDataSig();

    // The RemoteSig part, the count (1 byte), then 3 bytes per value. Of more than MAX_VALUES values
    // only the first MAX_VALUES are written, and the cut is traced. A mode other than size, read and
    // write is a programming error and panics.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    std::vector<uint32_t> getValues() const { return values; }
    void setValues(const std::vector<uint32_t>& newValues) { values = newValues; }

private:
    std::vector<uint32_t> values;
};

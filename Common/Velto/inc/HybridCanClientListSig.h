#pragma once

#include <cstdint>
#include <vector>

#include "SigBase.h"

// A request to "HybridCanConnection" for the IPv4 addresses (network order) of the connected LAN
// clients; answered by reply with the addresses appended.
//
// Threads: owned by one process at a time.
class HybridCanClientListSig : public SigBase
{
    TYPED_OBJECT(HybridCanClientListSig)

public:
    HybridCanClientListSig();
    ~HybridCanClientListSig() override;

    void AddValue(uint32_t value) { values.push_back(value); }
    // The value at index; false when the index is past the end.
    bool GetValue(uint8_t index, uint32_t& value) const;

private:
    std::vector<uint32_t> values;
};

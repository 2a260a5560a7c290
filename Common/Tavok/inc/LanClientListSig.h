#pragma once

#include <cstdint>
#include <vector>

#include "SigBase.h"

// A request for the IPv4 addresses (network byte order) of the open LAN connections; the LAN transport
// fills it in and replies it to its sender.
//
// Threads: owned by one process at a time.
class LanClientListSig : public SigBase
{
    TYPED_OBJECT(LanClientListSig)

public:
    LanClientListSig();
    ~LanClientListSig() override;

    void addAddress(uint32_t address) { addresses.push_back(address); }
    // False when index is not below the number of addresses.
    bool getAddress(uint8_t index, uint32_t& address) const;
    size_t addressCount() const { return addresses.size(); }

private:
    std::vector<uint32_t> addresses;
};

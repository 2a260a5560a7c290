#pragma once

#include <cstdint>

#include "SigBase.h"

// A signal bound to one connection to a remote service, named by the connection's socket id (rsid). A
// class derived directly from this one travels whole between modules: its class number and its full
// serialised form, header included. So every such class that crosses modules has a fixed class number
// and a factory. Only the process that holds the signal touches it.
class RemoteSig : public SigBase
{
    TYPED_OBJECT(RemoteSig)

public:
    static constexpr uint32_t CLASS_ID = 31;
    // The header of SigBase and the socket id.
    static constexpr uint32_t SERIALIZED_SIZE = SigBase::HEADER_SIZE + 2;
    // The bit in which the two ends of one connection differ.
    static constexpr uint16_t SIDE_BIT = 0x8000;

    RemoteSig();
    explicit RemoteSig(uint16_t socketId);

    // The header of SigBase, then rsid (2 bytes).
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    // The socket id of the other end of the connection.
    static uint16_t partnerOf(uint16_t socketId) { return socketId ^ SIDE_BIT; }

    // The socket id of the connection; the broker and the services read and write it directly.
    uint16_t rsid = 0;
};

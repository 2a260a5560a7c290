#pragma once

#include <cstdint>

#include "RemoteSig.h"

// A remote signal that travels between modules as its payload only, under the message kind (rmid) it
// carries itself; the far side rebuilds it with the factory its connection holds for that kind. Neither
// the header, nor rsid, nor rmid are part of the payload: this part serialises nothing, and every
// subclass writes its own fields after it (at least one byte, at most MAX_PAYLOAD).
//
// Its class test answers for its own number and then for SigBase's, never for RemoteSig's: a wrapper
// does not pass a checked cast to RemoteSig, which keeps it off the path of the signals that travel
// whole. Only the process that holds the signal touches it.
class RemoteWrapperSig : public RemoteSig
{
    TYPED_OBJECT(RemoteWrapperSig)

public:
    // The largest payload a wrapper may have.
    static constexpr uint32_t MAX_PAYLOAD = 100;

    RemoteWrapperSig();

    // Nothing: the payload is the subclass's.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    // The message kind under which the broker sends the signal; only its low 16 bits travel.
    uint32_t rmid = 0;

protected:
    RemoteWrapperSig(uint32_t kind, uint16_t socketId);
};

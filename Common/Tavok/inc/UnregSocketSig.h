#pragma once

#include <cstdint>

#include "SigBase.h"

class TavokSocket;

// The command handler asks the dispatcher to remove a socket; the dispatcher fills in the socket
// it removed (none when unknown) and returns the signal. Reason 2 closes the socket quietly; reason 4
// closes the socket of a command unit whose core is taken down and tells the controller's node.
//
// Threads: owned by one process at a time; the socket it carries is not owned by the signal.
class UnregSocketSig : public SigBase
{
    TYPED_OBJECT(UnregSocketSig)

public:
    static constexpr int32_t REASON_QUIET = 2;
    static constexpr int32_t REASON_TAKEN_DOWN = 4;

    UnregSocketSig();
    ~UnregSocketSig() override;

    uint32_t getSid() const { return sid; }
    void setSid(uint32_t value) { sid = value; }
    TavokSocket* getSocket() const { return socket; }
    void setSocket(TavokSocket* value) { socket = value; }
    int32_t getReason() const { return reason; }
    void setReason(int32_t value) { reason = value; }

private:
    uint32_t sid = 0xFFFCFFFFu;
    TavokSocket* socket = nullptr;
    int32_t reason = 3;
};

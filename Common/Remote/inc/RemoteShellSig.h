#pragma once

#include <cstdint>

#include "SigBase.h"

// Asks the broker to write one of its tables to the trace: 0 sockets, 1 services and broadcast
// services, 2 users, 3 modules; the 4 it starts with lists nothing. Only the process that holds it
// touches it.
class RemoteShellSig : public SigBase
{
    TYPED_OBJECT(RemoteShellSig)

public:
    RemoteShellSig();

    void setListKind(uint32_t kind) { listKind = kind; }
    uint32_t getListKind() const { return listKind; }

private:
    uint32_t listKind = 4;
};

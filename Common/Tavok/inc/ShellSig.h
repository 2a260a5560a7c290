#pragma once

#include <cstdint>

#include "SigBase.h"

// A debug-shell request for a list: 0 sockets (to the dispatcher), 1 modules, 2 controllers, 3
// socket numbers (to the command handler).
//
// Threads: owned by one process at a time.
class ShellSig : public SigBase
{
    TYPED_OBJECT(ShellSig)

public:
    static constexpr int32_t SOCKETS = 0;
    static constexpr int32_t MODULES = 1;
    static constexpr int32_t CONTROLLERS = 2;
    static constexpr int32_t SOCKET_NUMBERS = 3;

    ShellSig();
    ~ShellSig() override;

    int32_t getRequest() const { return request; }
    void setRequest(int32_t value) { request = value; }

private:
    int32_t request = 4;
};

#pragma once

#include <cstdint>

#include "RunnableObject.h"

// The output process of a telnet connection: sends the buffer of every TelnetShellSig to the client.
class TelnetOutputProcess : public RunnableObject
{
public:
    explicit TelnetOutputProcess(int32_t socket);

    void sigHandler(SigBase* signal) override;

private:
    const int32_t socket;
};

#pragma once

#include <cstdint>

#include "RunnableObject.h"

class TelnetBacklog;

// The output process of a telnet connection: sends the buffer of every TelnetShellSig to the client and
// takes it off the connection's backlog.
class TelnetOutputProcess : public RunnableObject
{
public:
    TelnetOutputProcess(int32_t socket, TelnetBacklog& backlog);

    void sigHandler(SigBase* signal) override;

private:
    const int32_t socket;
    TelnetBacklog& backlog;
};

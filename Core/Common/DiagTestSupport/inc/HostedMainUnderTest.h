#pragma once

#include "ManualTimers.h"
#include "ProcessTestSupport.h"
#include "SlaveCoreTestSupport.h"
#include "TraceTestSupport.h"

#include <cstdint>
#include <functional>

// A main process of a hosted slave core that a test writes around a part under test: in a core of its
// own whose CAN-slave proxy the test plays, with the test's timers. handle gets every signal the main
// receives and answers whether it took it; what it does not take is counted in others and freed.
//
// Threads: handle runs on the main's thread; the test reads others once Send is back.
class HostedMainUnderTest
{
public:
    HostedMainUnderTest(const char* coreName, std::function<bool(SigBase*)> handle);

    // Sends signal to the main and waits until its handler is done with it.
    void Send(SigBase* signal);
    // Sends the expiry of the last timer set, with the cookie.
    void Expire(uint32_t cookie, uint32_t periodMs);
    int32_t Pid() const { return process.pid; }

    TraceServerFixture server;
    ManualTimers timers;
    TraceTestBlock core;
    KeepingProcess proxy{"CanSlaveProxy", core.block};
    int others = 0;

private:
    const std::function<bool(SigBase*)> handle;
    size_t sent = 0;
    RecordingProcess owner;
    ScopedProcess process;
};

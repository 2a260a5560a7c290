#pragma once

#include "CanSlaveSimulator.h"
#include "ManualTimers.h"
#include "SlaveCoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CanSlaveSimulatorBase;

// The fixture of a host's slave simulator: the host's simulator object in a hosted core's simulator
// process, the slave's simulator process on the bus and the router played by the test. The test gives
// the simulator's ticks; the simulator's waits are recorded, not waited. Used on the test's thread.
class SlaveSimulatorFixture : public ::testing::Test
{
public:
    using Bytes = std::vector<uint8_t>;

    // A channel selection of no channel, which the converter of every slave echoes: the end of a batch.
    static inline const Bytes MARKER = {6, 0, 0, 0, 0, 0};

protected:
    // The slave of the type text and serial number; make: the host's simulator object, made and
    // registered on the core's thread.
    SlaveSimulatorFixture(const std::string& type, const std::string& serial,
                          const std::function<CanSlaveSimulatorBase*()>& make);
    ~SlaveSimulatorFixture() override;

    // The answers to a message (none sent when empty), then to that many ticks: each batch ends with the
    // marker, which is echoed once everything before it has been handled.
    std::vector<Bytes> Answers(const Bytes& message, int ticks = 0);
    // The simulator's waits since the last call, in milliseconds.
    std::vector<uint32_t> TakeWaits();
    // Ends the simulator process (and deletes its objects).
    void StopSimulator();

private:
    std::vector<Bytes> UpToMarker();
    void Send(const Bytes& message);
    Bytes Answer();

    const std::string idText;
    TraceServerFixture server;
    ManualTimers timers;
    KeepingProcess router{"VeltoRouterProcess"};
    int32_t slavePid = -1;
    TraceTestBlock core{"SlaveSimulatorCore"};
    std::mutex waitLock;
    std::vector<uint32_t> waits;
    ProcessInCore<CanSlaveSimulator> simulator{core};
};

/*
 * Runs a bus slave's core twice against one simulated slave and checks that the second run reads
 * back what the first wrote. Requests leave the core through the proxy, and the bus process
 * repacks them for the simulator and repacks its replies for the proxy. The two pids on the bus
 * steer that traffic, so the slave's must be set before a core starts, and each core enters its
 * own proxy's. The simulated slave is started before the first core and stopped after the second,
 * so it spans the restart.
 */
#include "CanSlaveAppSig.h"
#include "CanSlaveProxy.h"
#include "CanSlaveProxySignals.h"
#include "CanSlaveSimulator.h"
#include "FileSystemTestRoot.h"
#include "ManualTimers.h"
#include "NVRAMHandlerProcess.h"
#include "NVRAMSlaveQueue.h"
#include "NVRAMTestCore.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "RunnableObject.h"
#include "VeltoRouterDataSig.h"
#include "VeltoSlaveSimulator.h"
#include "VersionInfo.h"
#include "WaitUntil.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::array<uint8_t, 4>;

const char* const TYPE = "P5101K";
const char* const SERIAL = "DE12312345";
constexpr uint32_t SLAVE_NODE = 12;
constexpr Bytes DEFAULTS = {1, 2, 3, 4};

// A process that takes every signal and keeps none.
class Sink : public RunnableObject
{
public:
    explicit Sink(const char* name) : pid(OSUtil::CreateProcess(this, name, 8000, 20, 0, 0)) { OSUtil::StartProcess(pid); }
    ~Sink() override { (void)OSUtil::KillProcess(pid); }  // another process: never false
    void sigHandler(SigBase* signal) override { signal->free(); }

    const int32_t pid;
};

// The bus between the hosted core's proxy and the simulated slave: the proxy's bus node and the
// slave simulator's router in one process, which carries the application messages both ways.
class Bus : public RunnableObject
{
public:
    // The process starts in the body, after the member initialisers have run, so the handler finds
    // both target pids already at -1.
    Bus() : pid(OSUtil::CreateProcess(this, "VeltoRouterProcess", 8000, 20, 0, 0)) { OSUtil::StartProcess(pid); }
    ~Bus() override { (void)OSUtil::KillProcess(pid); }  // another process: never false

    void sigHandler(SigBase* signal) override
    {
        // The first two bytes are group and command, and the rest is the payload. A 9-byte
        // transfer {2, 1, 0, 16, 4, 9, 9, 9, 9} becomes group 2, command 1 and 7 data bytes. A
        // shorter transfer than 2 bytes matches neither branch and is only freed.
        if (auto* transfer = signalCast<VeltoRouterDataSig>(signal); transfer != nullptr && transfer->GetLength() >= 2)
        {
            const uint8_t* bytes = transfer->GetBuffer();
            const auto length = static_cast<uint8_t>(transfer->GetLength() - 2);
            auto* data = new uint8_t[length];
            std::copy(bytes + 2, bytes + 2 + length, data);
            auto* message = new CanSlaveAppDataSig(bytes[0], bytes[1], data, length);
            message->channel = CanSlaveAppDataSig::SLAVE_TO_HOST_CHANNEL;
            OSUtil::Send(message, proxyPid.load());
        }
        else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
        {
            std::vector<uint8_t> payload = {message->getGroup(), message->getCommand()};
            // The reverse packing: 7 data bytes give a 9-byte transfer, and a message without data
            // still carries its two leading bytes.
            payload.resize(2 + message->getDataLength());
            (void)message->copyData(payload.data() + 2, message->getDataLength());
            OSUtil::Send(new VeltoRouterDataSig(2, 1, 1, payload.data(), static_cast<uint16_t>(payload.size())),
                         slavePid.load());
        }
        // Freed only here, after both branches have copied what they need out of the signal.
        signal->free();
    }

    const int32_t pid;
    // Atomic because the test's thread stores the pids while the bus process reads them.
    std::atomic<int32_t> proxyPid{-1};
    std::atomic<int32_t> slavePid{-1};
};

// A hosted bus slave's core with the landed proxy and slave simulator on the bus, one block per class.
struct BusSlaveCore
{
    explicit BusSlaveCore(Bus& bus)
    {
        proxy = core.Make<CanSlaveProxy>([&] { return new CanSlaveProxy(bus.pid, TYPE, SERIAL); });
        // Replaces the previous core's pid on the second run, so replies go to the proxy that now
        // exists.
        bus.proxyPid = proxy->GetPid();
        simulator = core.Make<CanSlaveSimulator>([] { return new CanSlaveSimulator(TYPE, SERIAL); });
        flashBlock = core.Allocate("Flash", 4, DEFAULTS.data(), NVRAMHandler::CLASS_IMMEDIATE);
        periodic = core.Allocate("Per", 4, DEFAULTS.data(), NVRAMHandler::CLASS_PERIODIC);
        // Initialisation is split so that the connect signal and the empty message are sent to the
        // proxy before steps 2 to 6 begin.
        core.Init(1, 1);
        // The slave is at its node and has said so.
        OSUtil::Send(new CanSlaveProxyConnectSig(SLAVE_NODE), proxy->GetPid());
        auto* alive = new CanSlaveAppDataSig(0, 0, nullptr, 0);
        alive->channel = CanSlaveAppDataSig::SLAVE_TO_HOST_CHANNEL;
        alive->length = 0;
        OSUtil::Send(alive, proxy->GetPid());
        core.Init(2, 6);
    }
    // Runs before the members are destroyed, so proxy and simulator still exist during the
    // shutdown.
    ~BusSlaveCore() { core.DeInit(1, 6); }

    const NVRAMSlaveQueue& Queue() { return *core.Handler().getProcess().getSlaveQueue(); }

    // Declared first because the receiver below is built from it; it is also destroyed last, after
    // the simulator and the proxy.
    NVRAMTestCore core{"NvBusSlave", 6};
    DiagTestReceiver diag{core.core.block};
    std::unique_ptr<CanSlaveProxy> proxy;
    std::unique_ptr<CanSlaveSimulator> simulator;
    int32_t flashBlock = -1;
    int32_t periodic = -1;
};

TEST(NVRAMSlaveBusTest, TheSimulatedSlaveKeepsTheMemoryOfItsHostedCoreAcrossARestart)
{
    // This state belongs to no object, so it is reset before the test and again at its end, but
    // not between the two cores.
    NVRAMHandlerProcess::resetFirstStartResult();
    FileSystemTestRoot root;
    ManualTimers timers;
    PanicRecorder panics;
    Sink admin("CanSlaveAdmin");
    Bus bus;
    VeltoStartSlave(std::string(TYPE) + ":" + SERIAL);
    bus.slavePid = VeltoFindSlaveSimulator(VersionInfo::MakeUniqueId(TYPE, SERIAL));
    {
        BusSlaveCore slave(bus);
        EXPECT_TRUE(slave.Queue().isConnected());
        EXPECT_TRUE(slave.core.Handler().isColdStart());
        EXPECT_EQ(std::vector<std::string>{"dummy panic message"}, slave.diag.entries("PANIC"));
        // The flash write job goes before the answers to the periodic block's writes: once the queue
        // is empty, both are on the slave.
        EXPECT_TRUE(slave.core.Write(slave.flashBlock, Bytes{9, 9, 9, 9}));
        EXPECT_TRUE(slave.core.Write(slave.periodic, Bytes{8, 8, 8, 8}));
        EXPECT_TRUE(WaitUntil([&] { return slave.Queue().queuedRequests() == 0; }));
    }
    {
        BusSlaveCore again(bus);
        EXPECT_FALSE(again.core.Handler().isColdStart());
        // The second core allocated its blocks with the defaults {1, 2, 3, 4} again, so reading
        // nines shows that the written value replaced them.
        EXPECT_EQ(Bytes({9, 9, 9, 9}), again.core.Read<Bytes>(again.flashBlock));
        EXPECT_EQ(Bytes({8, 8, 8, 8}), again.core.Read<Bytes>(again.periodic));
    }
    VeltoStopSlave(std::string(TYPE) + ":" + SERIAL);
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
    NVRAMHandlerProcess::resetFirstStartResult();
}
}  // namespace

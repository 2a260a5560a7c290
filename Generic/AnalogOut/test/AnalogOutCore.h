#pragma once

#include "DeInitSignal.h"
#include "DisconnectSig.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "RemoteAnalogOut.h"
#include "RemoteAnalogOutCommandSig.h"
#include "RemoteAnalogOutDataSig.h"
#include "RemoteAnalogOutListSig.h"
#include "RemoteBrokerHarness.h"
#include "RequestConnectSig.h"
#include "TraceTestSupport.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

constexpr uint16_t CLIENT = 0x8042;

// The analog-output service in its block, with "Remote" played by the broker the test names or by a
// keeping process. The test's thread drives it.
class AnalogOutCore
{
public:
    explicit AnalogOutCore(int32_t broker = 0)
        : remote("AnalogRemoteStandIn"), block(OSUtil::CreateBlock("AnalogOutCore", 0, "", true))
    {
        InBlock([&] {
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            service = std::make_unique<RemoteAnalogOut>(Rational(1, 100));
            AppProcess::SetInitSignal(nullptr);
            initSignal->setPid("Remote", broker != 0 ? broker : remote.pid());
            service->Start();
            for (int32_t phase = 1; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    ~AnalogOutCore()
    {
        InBlock([&] {
            auto* deInit = new DeInitSignal(block, 0);
            deInit->copyPids(initSignal);
            runDeInitPhases(deInit);
            deInit->free();
        });
        service.reset();
        initSignal->free();
        OSUtil::KillBlock(block);
    }

    void InBlock(const std::function<void()>& body) const { RunInTraceBlock(block, body); }
    void Connect(uint16_t rsid)
    {
        OSUtil::SendAs(new RequestConnectSig(rsid, "P5160K:DEAAB00001", "AnalogOut"), service->GetPid(), remote.pid());
    }
    void Command(uint8_t channel, bool start, const Rational& interval = Rational(1, 100), uint8_t blockSize = 1,
                 double low = 0.0, double high = 16384.0, uint16_t rsid = CLIENT)
    {
        auto* command = new RemoteAnalogOutCommandSig();
        command->rsid = rsid;
        command->setChannel(channel);
        command->setActive(start);
        command->setScale(interval);
        command->setMode(blockSize);
        command->setValues(low, high);
        OSUtil::Send(command, service->GetPid());
    }
    void Disconnect(uint16_t rsid) { OSUtil::SendAs(new DisconnectSig(rsid), service->GetPid(), remote.pid()); }
    // count values of the channel, as the interface box sends them; the value is the point's tick.
    void Values(uint8_t channel, int count)
    {
        InBlock([&] {
            for (int index = 0; index < count; ++index)
                RemoteAnalogOut::sendValue(channel, static_cast<double>(++ticks[channel] + 1), 1, 1);
        });
    }
    // The code blocks sent so far, once count of them have come.
    std::vector<std::vector<uint32_t>> Blocks(size_t count)
    {
        if (count > 0)
            (void)remote.waitFor<RemoteAnalogOutDataSig>(count - 1);
        std::vector<std::vector<uint32_t>> blocks;
        for (RemoteAnalogOutDataSig* data : remote.all<RemoteAnalogOutDataSig>())
            blocks.push_back(data->getValues());
        return blocks;
    }
    // The blocks once the service has handled everything sent before: a list for a further connection
    // comes after it.
    std::vector<std::vector<uint32_t>> BlocksNow()
    {
        const size_t lists = remote.all<RemoteAnalogOutListSig>().size();
        Connect(0x8999);
        EXPECT_NE(nullptr, remote.waitFor<RemoteAnalogOutListSig>(lists));
        return Blocks(0);
    }

    KeepingPeer remote;
    const int32_t block;
    std::map<uint8_t, int64_t> ticks;

private:
    InitSignal* initSignal = nullptr;
    std::unique_ptr<RemoteAnalogOut> service;
};


#pragma once

#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "RemoteTorvilanCommandSig.h"
#include "RemoteTorvilanEventSig.h"
#include "RequestConnectSig.h"
#include "SignalHandle.h"
#include "SystemStm.h"
#include "TorvilanRemoteService.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using Texts = std::vector<std::string>;

// A short text of a remote command or event: "<rsid> <command> <hardware> <reply>" or "<rsid> <event> ...".
inline std::string Describe(SigBase* signal)
{
    if (auto* request = signalCast<RequestConnectSig>(signal))
        return std::to_string(request->rsid) + (request->refused != 0 ? " refused" : " accepted");
    if (auto* command = signalCast<RemoteTorvilanCommandSig>(signal))
        return std::to_string(command->rsid) + " " + command->commandName() + " " + command->hardwareName() + " " +
               command->replyName();
    if (auto* event = signalCast<RemoteTorvilanEventSig>(signal))
    {
        std::string text = std::to_string(event->rsid) + " " + event->eventName();
        switch (event->getEvent())
        {
        case RemoteTorvilanEventSig::EV_LEAK:
        case RemoteTorvilanEventSig::EV_FAN_FAILED:
            return text + (event->getError() ? " on" : " off");
        case RemoteTorvilanEventSig::EV_CONFIG:
            return text + " " + RemoteTorvilanCommandSig::hardwareNameOf(event->getHardware()) +
                   (event->getLocked() ? " locked" : " free") + (event->getPresent() ? " present" : " absent");
        case RemoteTorvilanEventSig::EV_LOCK:
            return text + " " + RemoteTorvilanCommandSig::hardwareNameOf(event->getHardware()) +
                   (event->getLocked() ? " locked" : " free");
        default:
            return text;
        }
    }
    return {};
}

// A stand-in process that notes the remote commands and events it is sent and keeps the commands, so that
// the test answers them as the part would.
class PartStandIn
{
public:
    explicit PartStandIn(const char* name) : name(name)
    {
        recorder.onSignal = [this](SigBase* signal) {
            std::lock_guard<std::mutex> lock(mutex);
            const std::string text = Describe(signal);
            if (!text.empty())
                lines.push_back(text);
            if (keep && signalCast<RemoteTorvilanCommandSig>(signal) != nullptr)
                held.push_back(signal);
            else
                signal->free();
        };
        process = std::make_unique<ScopedProcess>(recorder, name);
    }
    ~PartStandIn()
    {
        process.reset();
        for (SigBase* signal : held)
            signal->free();
    }
    int32_t Pid() const { return process->pid; }
    const std::string& Name() const { return name; }
    Texts Lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    // Waits until the lines since the last call are these.
    bool Next(const Texts& expected)
    {
        const bool arrived = WaitUntil([&] { return Lines().size() >= taken + expected.size(); });
        const Texts all = Lines();
        const Texts got(all.begin() + static_cast<std::ptrdiff_t>(std::min(taken, all.size())), all.end());
        taken = all.size();
        EXPECT_EQ(expected, got);
        return arrived && expected == got;
    }
    // The lines so far count as seen.
    void Skip() { taken = Lines().size(); }
    // The lines since the last Next or Skip.
    Texts Fresh()
    {
        const Texts all = Lines();
        return Texts(all.begin() + static_cast<std::ptrdiff_t>(std::min(taken, all.size())), all.end());
    }
    // The oldest (or the newest) kept command, now the caller's.
    RemoteTorvilanCommandSig* Take(bool newest = false)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (held.empty())
            return nullptr;
        SigBase* taken = newest ? held.back() : held.front();
        if (newest)
            held.pop_back();
        else
            held.pop_front();
        return signalCast<RemoteTorvilanCommandSig>(taken);
    }
    // Keeps the commands it is sent (the parts); frees them otherwise (the broker).
    bool keep = true;

private:
    std::string name;
    RecordingProcess recorder;
    std::mutex mutex;
    Texts lines;
    std::deque<SigBase*> held;
    size_t taken = 0;
    std::unique_ptr<ScopedProcess> process;
};

// The module's remote service in a block with the event controller and the system definition; stand-ins
// are the broker and the four parts. The INIT phases have run.
class RemoteServiceBlock
{
public:
    RemoteServiceBlock()
    {
        remote.keep = false;
        core.runPhases(6);
    }
    ~RemoteServiceBlock()
    {
        core.run([&] {
            EXPECT_TRUE(OSUtil::KillProcess(service->GetPid(), OSUtil::WAIT_INFINITE));
            delete service;
            configuration.reset();
        });
        EXPECT_EQ(Texts{}, panics.Texts());
    }

    // A signal from the broker to the service.
    void FromBroker(SigBase* signal)
    {
        core.run([&] { OSUtil::SendAs(signal, service->GetPid(), remote.Pid()); });
    }
    void Request(uint16_t rsid, uint16_t hardware, uint16_t command)
    {
        auto* request = new RemoteTorvilanCommandSig(hardware, command);
        request->rsid = rsid;
        FromBroker(request);
    }
    // A signal of a part to the service.
    void FromPart(SigBase* signal)
    {
        core.run([&] { OSUtil::Send(signal, service->GetPid()); });
    }
    // The part answers its oldest (or newest) outstanding command with the code.
    bool Answer(PartStandIn& part, uint16_t code, bool newest = false)
    {
        RemoteTorvilanCommandSig* command = nullptr;
        if (!WaitUntil([&] { return (command = part.Take(newest)) != nullptr; }))
            return false;
        command->setReply(code);
        core.run([&] { OSUtil::Send(command, service->GetPid()); });
        return true;
    }
    // The first count parts report their configuration: present and free.
    void Configure(uint16_t count = TorvilanRemoteService::PART_COUNT)
    {
        for (uint16_t h = 0; h < count; ++h)
            FromPart(new RemoteTorvilanEventSig(RemoteTorvilanEventSig::EV_CONFIG, h, false, true, "part"));
    }

    PanicRecorder panics;
    PartStandIn remote{"Remote"};
    PartStandIn ssv{"TorvilanSSV"};
    PartStandIn pump{"PurgePump"};
    PartStandIn valve1{"RotaryValve1"};
    PartStandIn valve2{"RotaryValve2"};
    PartStandIn* parts[TorvilanRemoteService::PART_COUNT] = {&ssv, &pump, &valve1, &valve2};
    // Stand-ins for the processes the system definition sends internal events to.
    std::vector<std::unique_ptr<PartStandIn>> receivers = [] {
        std::vector<std::unique_ptr<PartStandIn>> all;
        for (const char* name : {"Parser", "QTNProcess", "MoccaMessageHandler", "RunTimer", "MoccaProcess",
                                 "ListCuProcess", "DynamicMiscMain", "LEDHandler"})
        {
            all.push_back(std::make_unique<PartStandIn>(name));
            all.back()->keep = false;
        }
        return all;
    }();
    TorvilanRemoteService* service = nullptr;
    std::unique_ptr<CoreConfiguration> configuration;
    ControllerBlock core{"TorvilanServiceTestCore", [&](InitSignal& init) {
                             configuration = std::make_unique<CoreConfiguration>("TorvilanServiceTestCore");
                             configuration->SetType(6);
                             init.setPid("Remote", remote.Pid());
                             init.setPid("TorvilanSSV", ssv.Pid());
                             init.setPid("PurgePump", pump.Pid());
                             init.setPid("RotaryValve1", valve1.Pid());
                             init.setPid("RotaryValve2", valve2.Pid());
                             for (const auto& receiver : receivers)
                                 init.setPid(receiver->Name(), receiver->Pid());
                             defineSystemStm(init.getPid("EventController"));
                             service = new TorvilanRemoteService;
                             service->Start();
                         }};
};

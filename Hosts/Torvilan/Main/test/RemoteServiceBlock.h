#pragma once

#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "PartStandIn.h"
#include "RemoteTorvilanCommandSig.h"
#include "RemoteTorvilanEventSig.h"
#include "SystemStm.h"
#include "TorvilanRemoteService.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

#pragma once

#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "FileSystemTestRoot.h"
#include "NVRAMHandler.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "RFTagHandler.h"
#include "TagCore.h"
#include "TimeOverSignal.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A hosted core (type 6) in a root folder of its own, with the tag processes (RF tags from their
// images, served through the proxy), non-volatile memory, an event controller and stand-ins for the
// processes the column code sends registrations to. addProcesses adds the test's own processes. Start
// runs the INIT phases (beforeTags between phases 2 and 3) and then ticks the RF tag handler every
// 20 ms, so a tag is read at once.
class ColumnTagCore
{
public:
    explicit ColumnTagCore(const std::function<void(InitSignal&)>& addProcesses)
        : core{"ColumnTagTestCore", [&](InitSignal& init) {
                   configuration = std::make_unique<CoreConfiguration>("ColumnTagTestCore");
                   configuration->SetType(6);
                   VersionInfo::Init(VersionInfo::CORE_MAIN);
                   VersionInfo::SetRevision("01.00");
                   NVRAMHandler::create();
                   for (const char* name : {"CanSlaveProxy", "Parser", "RunTimer", "ParameterHandler",
                                            "QTNProcess", "MoccaProcess", "MoccaMessageHandler", "DynamicMiscMain", "LEDHandler",
                                            "Cosy", "RawDataManagerProcess", "Tavok"})
                   {
                       sinks.push_back(std::make_unique<RecordingProcess>());
                       standIns.push_back(std::make_unique<ScopedProcess>(*sinks.back(), name, OSUtil::GetCurrentBlock()));
                       init.setPid(name, standIns.back()->pid);
                   }
                   addProcesses(init);
                   // The tag processes take their phases with an init signal of their own, made last.
                   tagCore = std::make_unique<TagCore>(OSUtil::GetCurrentBlock(), true);
                   init.setPid("TagHandler", tagCore->Pid());
               }}
    {
    }
    // The end of the core's own parts, after the test's processes have gone.
    void Stop()
    {
        stopTicks = true;
        if (ticker != nullptr)
        {
            EXPECT_TRUE(WaitUntil([&] { return ticker->Finished(); }));
        }
        ticker.reset();
        tagCore.reset();
        standIns.clear();
        core.run([&] {
            NVRAMHandler::destroy();
            VersionInfo::Deinit();
            configuration.reset();
        });
        EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    }

    void Start(const std::function<void()>& beforeTags = {})
    {
        core.runPhases(2);
        if (beforeTags)
            core.run(beforeTags);
        core.runPhases(4, 3);
        tagCore->Finish();
        core.runPhase(5);
        core.runPhase(6);
        ticker = std::make_unique<FunctionProcess>(
            "ColumnTagTicker",
            [this] {
                while (!stopTicks)
                {
                    OSUtil::Send(new TimeOverSignal(0, nullptr, RFTagHandler::TICK_MS, 0),
                                 RFTagHandler::Instance()->GetPid());
                    OSUtil::Delay(20);
                }
            },
            core.id());
    }
    int32_t TagHandlerPid() const { return tagCore->Pid(); }
    // What the stand-in of that name was sent.
    RecordingProcess& StandIn(size_t index) { return *sinks.at(index); }

    FileSystemTestRoot root;
    PanicRecorder panics;
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<TagCore> tagCore;
    std::vector<std::unique_ptr<RecordingProcess>> sinks;
    std::vector<std::unique_ptr<ScopedProcess>> standIns;
    ControllerBlock core;

private:
    std::atomic<bool> stopTicks{false};
    std::unique_ptr<FunctionProcess> ticker;
};

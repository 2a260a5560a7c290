#pragma once

#include "ColumnTag.h"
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
#include "SignalHandle.h"
#include "TagCore.h"
#include "TagEventSig.h"
#include "TimeOverSignal.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A hosted core (type 6) with the tag processes (RF tags from their images), non-volatile memory, an event
// controller and a host process that keeps the tag events it is sent; the column of the location given is
// registered and started the way its handler does it. The RF tag handler is ticked every 20 ms, so the
// tag is read at once. Column operations run in a process of the block (Run).
class ColumnTagBlock
{
public:
    static constexpr int32_t EVENT_BASE = 32100;
    static constexpr int32_t DATA_CHANGED = 32116;
    static constexpr int32_t USAGE = 32118;

    ColumnTagBlock(int32_t index, int16_t reappearanceWait) : column(index, 1, reappearanceWait)
    {
        core.runPhases(2);
        core.run([&] {
            column.registerTag(tagCore->Pid(), 1, 1, 44);
            column.setEventParameters(EVENT_BASE, DATA_CHANGED, 32117, USAGE);
        });
        core.runPhases(4, 3);
        tagCore->Finish();
        core.runPhase(5);
        core.runPhase(6);
        core.run([&] { column.start(hostProcess->pid); });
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
    ~ColumnTagBlock()
    {
        stopTicks = true;
        EXPECT_TRUE(WaitUntil([&] { return ticker->Finished(); }));
        ticker.reset();
        core.run([&] { column.unregisterTag(); });
        tagCore.reset();
        hostProcess.reset();
        canSlaveProcess.reset();
        core.run([&] {
            NVRAMHandler::destroy();
            VersionInfo::Deinit();
            configuration.reset();
        });
        EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    }

    void Run(const std::function<void()>& body) { core.run(body); }
    // Waits for the next tag event of the host and hands it to the column; whether the tag is present then.
    bool ReadTag()
    {
        SignalHandle<TagEventSig> event;
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(lock);
            if (tagEvents.empty())
                return false;
            event = std::move(tagEvents.front());
            tagEvents.erase(tagEvents.begin());
            return true;
        }));
        if (event == nullptr)
            return false;
        core.run([&] { column.handleTagEvent(*event); });
        return column.isPresent();
    }
    // Hands the column a tag event of that kind, as the tag handler would send it.
    void TagEvent(int32_t kind)
    {
        TagEventSig event(column.getTagName());
        event.setEvent(kind);
        core.run([&] { column.handleTagEvent(event); });
    }
    void Tick(int count)
    {
        core.run([&] {
            for (int i = 0; i < count; ++i)
                (void)column.tick();
        });
    }
    // The events of the block's event controller since the last call.
    std::vector<std::string> TakeEvents()
    {
        core.settle();
        return core.events().Take();
    }
    FileSystemTestRoot root;
    PanicRecorder panics;
    std::mutex lock;
    std::vector<SignalHandle<TagEventSig>> tagEvents;
    RecordingProcess host;
    std::unique_ptr<ScopedProcess> hostProcess;
    // The tags of a hosted core are served through the proxy, which looks for the CAN-slave proxy.
    RecordingProcess canSlave;
    std::unique_ptr<ScopedProcess> canSlaveProcess;
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<TagCore> tagCore;
    ColumnTag column;
    ControllerBlock core{"ColumnTagTestCore", [&](InitSignal& init) {
                             configuration = std::make_unique<CoreConfiguration>("ColumnTagTestCore");
                             configuration->SetType(6);
                             VersionInfo::Init(VersionInfo::CORE_MAIN);
                             VersionInfo::SetRevision("01.00");
                             NVRAMHandler::create();
                             host.onSignal = [this](SigBase* signal) { keep(signal); };
                             hostProcess = std::make_unique<ScopedProcess>(host, "ColumnTagTestHost",
                                                                           OSUtil::GetCurrentBlock());
                             canSlaveProcess = std::make_unique<ScopedProcess>(canSlave, "CanSlaveProxy",
                                                                               OSUtil::GetCurrentBlock());
                             init.setPid("CanSlaveProxy", canSlaveProcess->pid);
                             tagCore = std::make_unique<TagCore>(OSUtil::GetCurrentBlock(), true);
                             init.setPid("TagHandler", tagCore->Pid());
                         }};

private:
    void keep(SigBase* signal)
    {
        if (auto* event = signalCast<TagEventSig>(signal))
        {
            std::lock_guard<std::mutex> guard(lock);
            tagEvents.emplace_back(event);
        }
        else
            signal->free();
    }

    std::atomic<bool> stopTicks{false};
    std::unique_ptr<FunctionProcess> ticker;
};

#pragma once

#include "AppProcess.h"
#include "DeInitSignal.h"
#include "EventController.h"
#include "EventControllerInstance.h"
#include "EventTargetRecorder.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "UserConds.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A block with an event controller made the way a core makes it: under the block's init signal, so that
// the INIT phases reach it, and with an event target that records the block's events in the format given.
// Registrations sent before phase 3 are taken there. addProcesses makes and starts further processes of
// the block, which then take part in the phases too.
class ControllerBlock
{
public:
    explicit ControllerBlock(const char* name, const std::function<void(InitSignal&)>& addProcesses = {},
                             EventTargetRecorder::Format format = &EventTargetRecorder::Text)
        : target(std::move(format)), block(OSUtil::CreateBlock(name, 0, "", true))
    {
        run([&] {
            initSignal = new InitSignal(block, 0);
            target.Enter(*initSignal);
            AppProcess::SetInitSignal(initSignal);
            instance = std::make_unique<EventControllerInstance>(true);
            if (addProcesses)
                addProcesses(*initSignal);
            AppProcess::SetInitSignal(nullptr);
        });
    }
    ~ControllerBlock()
    {
        // The controller ends before its block's condition sets go: its thread may still read them.
        run([&] {
            instance.reset();
            UserConds::destroy();
        });
        initSignal->free();
        OSUtil::KillBlock(block);
    }
    ControllerBlock(const ControllerBlock&) = delete;
    ControllerBlock& operator=(const ControllerBlock&) = delete;

    // Runs body in a new process of the block and waits until it has returned.
    void run(const std::function<void()>& body) const
    {
        FunctionProcess runner("ControllerBlockRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    // Runs the INIT phases first to last, in one process of the block.
    void runPhases(int32_t last, int32_t first = 1)
    {
        run([&] {
            for (int32_t phase = first; phase <= last; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    // Runs the INIT phase once more, after the first ones.
    void runPhase(int32_t phase)
    {
        run([&] { runInitPhase(phase, initSignal); });
    }
    // Runs the DEINIT phase, in one process of the block, for the processes the INIT phases reach.
    void runDeInit(int32_t phase)
    {
        run([&] {
            auto* deinit = new DeInitSignal(block, phase);
            deinit->copyPids(initSignal);
            runDeInitPhase(phase, deinit);
            deinit->free();
        });
    }
    // Waits until the controller has handled everything sent to it before (its queue is first in,
    // first out; the query is answered in turn).
    void settle() const
    {
        run([] {
            uint32_t mask = 0;
            std::string names;
            EXPECT_TRUE(EventController::queryReachableStates("", -1, mask, names));
        });
    }

    // The triggers the controller has handled since the last call, once it has handled everything sent
    // to it before the call.
    std::vector<int32_t> takeTriggers()
    {
        settle();
        std::vector<int32_t> handled = controller().getTriggers();
        const size_t seen = std::min(triggersTaken, handled.size());
        triggersTaken = handled.size();
        return {handled.begin() + static_cast<std::ptrdiff_t>(seen), handled.end()};
    }

    int32_t id() const { return block; }
    // The events that reached the block's event target.
    EventTargetRecorder& events() { return target; }
    EventController& controller() const { return *instance->getController(); }
    EventControllerInstance& getInstance() const { return *instance; }

private:
    EventTargetRecorder target;
    int32_t block;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<EventControllerInstance> instance;
    size_t triggersTaken = 0;
};

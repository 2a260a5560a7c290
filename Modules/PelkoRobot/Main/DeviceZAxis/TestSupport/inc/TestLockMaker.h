#pragma once

#include "OpSeqActionLocked.h"
#include "RobotLockedActionMaker.h"
#include "ServiceSlot.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The maker of robot-locked actions as a test installs it in place of the robot module's: it keeps the
// mask, name, triggers and events of every action it made as it is executed; its actions lock nothing. While the gate
// is closed, an action it made waits at the gate when it is executed instead of going to the block's locking device;
// opening the gate sends the waiting ones on, one after the other as a lock would. The devices call it on their host's thread; the test's thread reads and
// opens.
class TestLockMaker final : public RobotLockedActionMaker
{
public:
    // An action as it was executed: its mask, name, triggers and events.
    struct Made
    {
        uint32_t mask = 0;
        std::string name;
        int32_t doneTrigger = 0;
        int32_t errorTrigger = 0;
        int32_t abortTrigger = 0;
        int32_t doneEvent = 0;
        int32_t errorEvent = 0;
        int32_t abortEvent = 0;
    };

    TestLockMaker() : install(this) {}
    // Waits for the actions it made to come back: they refer to it.
    ~TestLockMaker()
    {
        EXPECT_TRUE(held.empty()) << "actions left at the closed gate";
        EXPECT_TRUE(WaitUntil([&] { return Alive() == 0; })) << "actions still out";
    }

    OpSeqActionLocked* create(uint32_t mask, const char* name) override { return new GatedAction(*this, mask, name); }

    // The actions executed so far, in order.
    std::vector<Made> Executed()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return executed;
    }
    void Close()
    {
        std::lock_guard<std::mutex> guard(mutex);
        closed = true;
    }
    // The actions made and not yet freed: the device frees one when it has come back with its job.
    size_t Alive()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return alive;
    }
    size_t Held()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return held.size();
    }
    // Sends the waiting actions on; onHost runs its work on the host of the device that made them, where
    // an executed action is sent from (and so comes back to).
    void Open(const std::function<void(const std::function<void()>&)>& onHost)
    {
        std::vector<OpSeqActionLocked*> waiting;
        {
            std::lock_guard<std::mutex> guard(mutex);
            closed = false;
            waiting.swap(held);
        }
        // One after the other, each once the one before has come back, as the robot's lock lets them run:
        // two jobs of one device at once would meet on its channel, which the lock never allows.
        for (OpSeqActionLocked* action : waiting)
        {
            const size_t before = Alive();
            onHost([&] { action->OpSeqActionLocked::execute(); });
            EXPECT_TRUE(WaitUntil([&] { return Alive() < before; })) << "a released action did not come back";
        }
    }

    // Frees the waiting actions with their jobs, as a lock that never came would.
    void Drop()
    {
        std::vector<OpSeqActionLocked*> waiting;
        {
            std::lock_guard<std::mutex> guard(mutex);
            waiting.swap(held);
        }
        for (OpSeqActionLocked* action : waiting)
            action->free();
    }

private:
    class GatedAction final : public OpSeqActionLocked
    {
    public:
        GatedAction(TestLockMaker& maker, uint32_t mask, const char* name)
            : OpSeqActionLocked(false, name), maker(maker), mask(mask)
        {
            std::lock_guard<std::mutex> guard(maker.mutex);
            ++maker.alive;
        }
        ~GatedAction() override
        {
            std::lock_guard<std::mutex> guard(maker.mutex);
            --maker.alive;
        }
        void execute() override
        {
            if (!maker.hold(this, {mask, getName(), getDoneTrigger(), getErrorTrigger(), getAbortTrigger(),
                                   getDoneEvent(), getErrorEvent(), getAbortEvent()}))
                OpSeqActionLocked::execute();
        }

    private:
        TestLockMaker& maker;
        uint32_t mask;
    };

    bool hold(OpSeqActionLocked* action, const Made& record)
    {
        std::lock_guard<std::mutex> guard(mutex);
        executed.push_back(record);
        if (!closed)
            return false;
        held.push_back(action);
        return true;
    }

    ServiceSlot<RobotLockedActionMaker>::ScopedInstall install;
    std::mutex mutex;
    std::vector<Made> executed;
    std::vector<OpSeqActionLocked*> held;
    size_t alive = 0;
    bool closed = false;
};

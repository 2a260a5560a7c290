#pragma once

#include "OpSeqActionLocked.h"
#include "RobotLockedActionMaker.h"
#include "ServiceSlot.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The maker of robot-locked actions as a test installs it in place of the robot module's: it keeps the
// mask and the name of every action it makes, and its actions lock nothing. While the gate is closed,
// an action it made waits at the gate when it is executed instead of going to the block's locking
// device; opening the gate sends the waiting ones on. The devices call it on their host's thread; the
// test's thread reads and opens.
class TestLockMaker final : public RobotLockedActionMaker
{
public:
    TestLockMaker() : install(this) {}
    ~TestLockMaker() { EXPECT_TRUE(held.empty()) << "actions left at the closed gate"; }

    OpSeqActionLocked* create(uint32_t mask, const char* name) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        made.emplace_back(mask, name);
        return new GatedAction(*this, name);
    }

    std::vector<std::pair<uint32_t, std::string>> Made()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return made;
    }
    void Close()
    {
        std::lock_guard<std::mutex> guard(mutex);
        closed = true;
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
        onHost([&] {
            for (OpSeqActionLocked* action : waiting)
                action->OpSeqActionLocked::execute();
        });
    }

private:
    class GatedAction final : public OpSeqActionLocked
    {
    public:
        GatedAction(TestLockMaker& maker, const char* name) : OpSeqActionLocked(false, name), maker(maker) {}
        void execute() override
        {
            if (!maker.hold(this))
                OpSeqActionLocked::execute();
        }

    private:
        TestLockMaker& maker;
    };

    bool hold(OpSeqActionLocked* action)
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!closed)
            return false;
        held.push_back(action);
        return true;
    }

    ServiceSlot<RobotLockedActionMaker>::ScopedInstall install;
    std::mutex mutex;
    std::vector<std::pair<uint32_t, std::string>> made;
    std::vector<OpSeqActionLocked*> held;
    bool closed = false;
};

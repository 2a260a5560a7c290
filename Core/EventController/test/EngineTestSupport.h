#pragma once

#include "ControllerBlock.h"
#include "Conditions.h"
#include "EntryLog.h"
#include "EventController.h"
#include "OSUtil.h"
#include "PanicRecorder.h"
#include "SignalHandle.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Takes the events of every block ("S136,0"); triggers go on to the sender it replaced. Installed for
// its lifetime; the events come from the controllers' threads.
class EventRecorder final : public EventController::Sender
{
public:
    EventRecorder() : previous(EventController::installSender(this)) {}
    ~EventRecorder() { EventController::installSender(previous); }

    void trigger(int32_t number) override { previous->trigger(number); }
    void event(int32_t type, int32_t number, int32_t parameter) override
    {
        log.Add(std::string(1, static_cast<char>(type)) + std::to_string(number) + "," + std::to_string(parameter));
    }
    // The events since the last call.
    std::vector<std::string> take()
    {
        const std::vector<std::string> all = log.Entries();
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }

private:
    Sender* previous;
    EntryLog log;
    size_t seen = 0;
};

// A started or starting controller of its own block with the recorders of panics and events. Tests
// register their machines and rules as data in the block (register), start the controller, and drive it
// with triggers and commands, each of which returns once the controller has handled it.
class EngineTest : public ::testing::Test
{
protected:
    explicit EngineTest(const std::function<void(InitSignal&)>& addProcesses = {}) : block("EngineTestBlock", addProcesses)
    {
    }

    // Runs body in the block; the registrations it sends reach the block's controller.
    void inBlock(const std::function<void()>& body) { block.run(body); }
    // Sends the signal to the block's controller (from a process of the block).
    static void toController(SigBase* signal) { OSUtil::Send(signal, EventController::getEventControllerPid()); }
    // Runs the INIT phases up to the one in which the controller takes its registrations.
    void start() { block.runPhases(EventController::PHASE_PREPARE); }
    void trigger(int32_t number)
    {
        inBlock([number] { EventController::sendTrigger(number); });
        block.settle();
    }
    // The command, answered by the controller.
    SignalHandle<TotabSignal> command(TotabSignal* instruction)
    {
        SignalHandle<TotabSignal> answer;
        inBlock([&] {
            OSUtil::Send(instruction, EventController::getEventControllerPid());
            answer = ReceiveSignal<TotabSignal>(WAIT_UNTIL_BOUND_MS);
        });
        EXPECT_TRUE(answer != nullptr);
        return answer;
    }
    std::string state(const std::string& machine) const { return block.controller().getCurrentStateName(machine); }
    std::string conditions() const { return conditionText(block.controller().getConditions()); }
    std::vector<int32_t> triggers() const { return block.controller().getTriggers(); }

    PanicRecorder panics;
    EventRecorder events;
    ControllerBlock block;
};

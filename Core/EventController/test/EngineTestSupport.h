#pragma once

#include "ControllerBlock.h"
#include "Conditions.h"
#include "EventController.h"
#include "EventSignal.h"
#include "EventTargetRecorder.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "SignalHandle.h"
#include "TotabSignal.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A started or starting controller of its own block with the recorders of panics and of the block's
// events ("S136,0"; a kept one with its store mode: "V10180,256 mode 2"). Tests
// register their machines and rules as data in the block (register), start the controller, and drive it
// with triggers and commands, each of which returns once the controller has handled it.
class EngineTest : public ::testing::Test
{
protected:
    explicit EngineTest(const std::function<void(InitSignal&)>& addProcesses = {})
        : block("EngineTestBlock", addProcesses, &eventText), events(block.events())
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
    // The command, answered by the controller; what it changed is published when this returns (the
    // controller publishes its conditions and states once its handler has sent the answer).
    SignalHandle<TotabSignal> command(TotabSignal* instruction)
    {
        SignalHandle<TotabSignal> answer;
        inBlock([&] {
            OSUtil::Send(instruction, EventController::getEventControllerPid());
            answer = ReceiveSignal<TotabSignal>(WAIT_UNTIL_BOUND_MS);
        });
        EXPECT_TRUE(answer != nullptr);
        block.settle();
        return answer;
    }
    std::string state(const std::string& machine) const { return block.controller().getCurrentStateName(machine); }
    std::string conditions() const { return conditionText(block.controller().getConditions()); }
    std::vector<int32_t> triggers() const { return block.controller().getTriggers(); }

    static std::string eventText(const EventSignal& event)
    {
        return EventTargetRecorder::Text(event) + (event.getMode() != 0 ? " mode " + std::to_string(event.getMode()) : "");
    }

    PanicRecorder panics;
    ControllerBlock block;
    DiagTestReceiver diag{block.id()};
    EventTargetRecorder& events;
};

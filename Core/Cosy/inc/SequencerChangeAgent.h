#pragma once

#include <cstdint>

// The agent that tells controllers of changes of the sequencer lists: the program installs the
// parameter handler's modify-info agent in ServiceSlot<SequencerChangeAgent>; without one the manager
// reports no changes. Any thread may call it.
class SequencerChangeAgent
{
public:
    // Makes the calling block's agent unless it has one: whether it made one.
    virtual bool createAgent() = 0;
    virtual void destroyAgent() = 0;
    // The sequencer lists changed by a command of the controller.
    virtual void reportChange(int32_t controller) = 0;
    // The controller is told of the next change.
    virtual void subscribe(int32_t controller) = 0;

protected:
    ~SequencerChangeAgent() = default;
};

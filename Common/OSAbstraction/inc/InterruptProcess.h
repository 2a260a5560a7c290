#pragma once

#include "RunnableBase.h"

// The object side of an interrupt process: the OS layer's interrupt thread calls the object's entry
// function again and again while the running flag is set (OSUtil::CreateInterruptProcess).
class InterruptProcess : public RunnableBase
{
public:
    typedef void (*EntryFunction)();

    InterruptProcess() : running(true) {}

    void onThreadStart() override {}
    void run() override {}
    void onThreadEnd() override {}
    // The function that the OS layer calls on the interrupt thread.
    virtual EntryFunction entryFunction() = 0;

    // The interrupt thread keeps calling the entry function while it is set.
    std::atomic<bool> running;
};

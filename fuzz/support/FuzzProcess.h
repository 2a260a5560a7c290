#pragma once

#include "OSUtil.h"
#include "RunnableObject.h"

#include <cstdint>

// A process of a fuzz target's block that drops every signal it is sent: a stand-in for the processes
// that the code under test sends to. Start makes and starts it, once the object is whole (a class built
// on it starts it at the end of its own constructor). Made in the block and dropped on any thread.
class FuzzProcess : public RunnableObject
{
public:
    FuzzProcess() = default;
    ~FuzzProcess() override { (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE); }
    FuzzProcess(const FuzzProcess&) = delete;
    FuzzProcess& operator=(const FuzzProcess&) = delete;

    void Start(const char* name, int32_t block)
    {
        pid = OSUtil::CreateProcess(this, name, 16000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    void sigHandler(SigBase* signal) override { signal->free(); }

    int32_t pid = -1;
};

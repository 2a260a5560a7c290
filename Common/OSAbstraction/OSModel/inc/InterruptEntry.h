#pragma once

#include <atomic>

#include "InterruptProcess.h"
#include "OSUtilReceive.h"
#include "SigBase.h"
#include "SigProcessCtrl.h"

// The entry layer of one interrupt class: the class-wide bound instance and the class's entry function.
// The first call takes the start request (a process-control signal with command 0 that carries the
// object) and binds the object; every later call is the bound object's dispatch. After a kill request
// the object is no longer bound. Called only on the interrupt thread of the bound process.
template <class Class>
class InterruptEntry : public InterruptProcess
{
public:
    EntryFunction entryFunction() override { return &entry; }
    // Unbinds the object.
    void onStop() override { boundInstance = nullptr; }

    // The object bound to the class's interrupt thread; null before the start request and after a kill.
    static Class* getBoundInstance() { return boundInstance; }

private:
    static void entry()
    {
        Class* instance = boundInstance;
        if (instance != nullptr)
        {
            instance->dispatch();
            return;
        }
        SigBase* signal = OSUtil::Receive(nullptr, OSUtil::RECEIVE_WAIT_FOREVER);
        auto* control = signalCast<SigProcessCtrl>(signal);
        if (control != nullptr && control->getCommand() == SigProcessCtrl::COMMAND_START)
            instance = static_cast<Class*>(control->getArgument());
        // Freed before the object's own code runs, so that a kill that unwinds it leaves nothing behind.
        if (signal != nullptr)
            signal->free();
        if (instance != nullptr)
        {
            boundInstance = instance;
            instance->onThreadStart();
        }
    }

    static inline std::atomic<Class*> boundInstance{nullptr};
};

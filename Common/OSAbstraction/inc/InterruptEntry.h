#pragma once

#include <atomic>

#include "InterruptProcess.h"
#include "OSUtil.h"
#include "SigBase.h"
#include "SigProcessCtrl.h"

// The entry layer of one interrupt class: binds the class's object to its interrupt thread and maps each
// call of the OS layer onto one operation of the object. The first call takes the start request
// (a process-control signal with command 0 that carries the object) and binds the object; every later
// call is dispatched on the call mode: the period has elapsed, a signal is waiting, a count of the
// process's own fast semaphore was taken. A kill request ends the object (onThreadEnd, onStop, running
// cleared); any other signal goes to onSignal, which owns it.
template <class Class>
class InterruptEntry : public InterruptProcess
{
public:
    // The period has elapsed.
    virtual void onPeriod() {}
    // Any signal other than a process-control signal; frees it.
    virtual void onSignal(SigBase* signal) { signal->free(); }
    // One count of the process's own fast semaphore was taken.
    virtual void onFastSem() {}
    // After a kill request: the object is no longer bound.
    virtual void onStop() { boundInstance = nullptr; }

    EntryFunction entryFunction() override { return &entry; }

    // One call of the OS layer on the bound object.
    void dispatch()
    {
        switch (OSUtil::GetCurrentCallMode())
        {
        case OSUtil::CALL_PERIOD:
            onPeriod();
            break;
        case OSUtil::CALL_FAST_SEM:
            onFastSem();
            break;
        case OSUtil::CALL_SIGNAL:
            takeSignal();
            break;
        default:
            break;
        }
    }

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
        {
            instance = static_cast<Class*>(control->getArgument());
            boundInstance = instance;
            instance->onThreadStart();
        }
        if (signal != nullptr)
            signal->free();
    }

    void takeSignal()
    {
        SigBase* signal = OSUtil::Receive(nullptr, OSUtil::RECEIVE_WAIT_FOREVER);
        if (signal == nullptr)
            return;
        auto* control = signalCast<SigProcessCtrl>(signal);
        if (control == nullptr)
        {
            onSignal(signal);
            return;
        }
        if (control->getCommand() == SigProcessCtrl::COMMAND_KILL)
        {
            onThreadEnd();
            onStop();
            running = false;
        }
        control->free();
    }

    static inline std::atomic<Class*> boundInstance{nullptr};
};

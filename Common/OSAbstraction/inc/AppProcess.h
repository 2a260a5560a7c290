#pragma once

#include <cstdint>
#include <string>

#include "RunnableObject.h"

class InitSignal;
class DeInitSignal;

// The base of the application processes: an object process made at construction in the creating
// caller's block, which takes part in the phased start and stop of its core. A process made while a
// running init signal of its block is published registers itself in it, so that the phases visit it.
class AppProcess : public RunnableObject
{
public:
    // Creates the process (stopped; Start runs it) and registers it with the running init signal of
    // the calling block, if any.
    AppProcess(const char* name, int priority, uint32_t stackSize);
    // Kills the process, waiting for its end, so that its thread never outlives the object.
    ~AppProcess() override;

    // Init and de-init signals go to handleSystemSignal, every other signal to sigHandler.
    int dispatchSignal(SigBase* signal) override;
    // Signals that no specific handler of the process takes: DefaultHandler.
    void sigHandler(SigBase* signal) override;
    // An InitSignal to initHandler, a DeInitSignal to deInitHandler; anything else is freed.
    void handleSystemSignal(SigBase* signal) override;

    // The phase work of the process; each must end with InitSignal::sendNext on the signal.
    virtual void initHandler(InitSignal* signal);
    virtual void deInitHandler(DeInitSignal* signal);

    void Start();
    void Stop();
    int32_t getPid() const { return pid; }
    const std::string& getName() const { return name; }

protected:
    // Traces that no handler took the signal and frees it.
    void DefaultHandler(SigBase* signal);
    // Traces and passes the signal on, nothing else.
    void DefaultInitHandler(InitSignal* signal);
    void DefaultDeInitHandler(DeInitSignal* signal);

private:
    std::string name;
    int32_t pid;
};

// The one program-wide init signal that collects the registrations of new processes (none: null).
// The core manager publishes it while it creates its processes.
void setRunningInitSignal(InitSignal* signal);
InitSignal* getRunningInitSignal();

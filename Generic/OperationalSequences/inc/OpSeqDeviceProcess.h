#pragma once

#include <cstdint>
#include <vector>

#include "AppProcess.h"

class EventSignal;
class InitSignal;
class ListSignal;
class OpSeqActionDumpState;
class OpSeqDeviceGeneric;
class TimePatternSig;
class TotabSignal;

// The process that hosts job devices: it runs their phased start and stop, offers them the command,
// list, time-pattern, tag and event signals of the process in the order they were added, distributes
// the system abort and dumps them on request. Built with locking, it hosts its block's locking device
// as its first device, and the first such process of the program also hosts the locking master. Actions for its devices bypass its handlers: the process
// loop hands them to the device named in their receiver word. Module mains derive from it.
//
// Its handlers and its devices run on its own thread. The program-wide list of device processes is
// locked; constructors and destructors change it on the threads that build and tear down cores, the
// debug-shell command walks a copy of it.
class OpSeqDeviceProcess : public AppProcess
{
public:
    static constexpr uint32_t STACK_SIZE = 8000;
    // The longest wait of the debug-shell dump for one process.
    static constexpr int32_t DUMP_TIMEOUT_MS = 5000;

    OpSeqDeviceProcess(const char* name, bool withoutLocking, uint8_t priority);
    // Ends the thread first; the devices are not deleted. The last process with locking of a block
    // takes its locking device with it; a process that hosted the locking master lets it go.
    ~OpSeqDeviceProcess() override;

    // Routing by signal type; anything else to the system handling.
    void sigHandler(SigBase* signal) override;
    // Begin and done to every device in order; then the signal is finalised, with locking by the
    // block's locking device (which holds an end back while locked actions are pending).
    void DefaultAbortHandler(AbortSignal* signal) override;
    // The phase's device operation of every device in order, then the postponed-init pass.
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    virtual void sigHandler(TimePatternSig* signal);
    virtual void sigHandler(TotabSignal* signal);
    virtual void distributeEvent(EventSignal* signal);

    void addDevice(OpSeqDeviceGeneric* device);
    // Called by the device that postponed the init: the pass goes on after it.
    void continuePostPonedInit();
    void sigHandler(ListSignal* signal);
    void sigHandler(OpSeqActionDumpState* signal);

    const std::vector<OpSeqDeviceGeneric*>& getDevices() const { return devices; }

    // Dumps every device process of the program, one after the other; a process that does not answer
    // within DUMP_TIMEOUT_MS is named in a trace line and skipped.
    static void dumpAllProcesses();

protected:
    // The block's serial, parallel and wait devices, which the module mains make exist while they are
    // built, so that they run before the first composite or wait of the block; and their end, which a
    // main calls when no process of its block is left that could execute one (a later execute would
    // make the device again, and nothing would end it).
    static void makeSequencingDevices();
    static void destroySequencingDevices();

    // Offers the command to the devices in order; true when one took it (and answered it unless it
    // keeps it).
    bool offerToDevices(TotabSignal* signal);

private:
    // Asks the devices from nextInitDevice on whether they postpone; hands the init on when none does.
    void runPostponedInitPass();

    std::vector<OpSeqDeviceGeneric*> devices;
    bool withoutLocking;
    InitSignal* pendingInit = nullptr;
    uint32_t nextInitDevice = 0;
};

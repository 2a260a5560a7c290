#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "AppProcess.h"

class EETagJobSig;
class EETagTimer;

// The process base of every EEPROM tag driver: it takes one EETagJobSig at a time, checks it, hands it
// to the concrete driver's operation for the job, which ends it with finishJob, and has a timer of its
// own for time-outs (in a core only: the timer ticks on its beat). Local tags register with their driver before its INIT phase 4, which closes the
// registration and prepares the hardware.
//
// The handlers run on the driver's thread; registerLocalTag runs on the registering thread.
class EETagDriverBase : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    ~EETagDriverBase() override;

    void sigHandler(SigBase* signal) override;
    // Phase 1: the EEPROM tag handler's pid and the timer's target; phase 4: the hardware, when the
    // driver has local tags, and the end of the registration.
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // A local tag of this driver's bus is registered: the panic "EETagDriverBase, tag registered too
    // late -or- tag not local!" and false once the registration is closed.
    bool registerLocalTag();
    // Arms the timer for ms; answers the ticks set, 0 without a timer.
    int32_t startTimer(int32_t ms);

protected:
    explicit EETagDriverBase(const char* name);

    virtual void initHardware() {}
    virtual void deinitHardware() {}
    virtual void handleInterrupt() {}
    virtual void handleTimer() {}
    virtual void prepareJob() {}
    // Execute the current job and end it with finishJob.
    virtual void doAct() = 0;
    virtual void doDeact() = 0;
    virtual void doRead() = 0;
    virtual void doWrite() = 0;
    // Writes the result into the current job and replies it to the EEPROM tag handler.
    virtual void finishJob(int32_t result);

    EETagJobSig* currentJob() const { return job; }

private:
    void handleJob(EETagJobSig* newJob);

    EETagJobSig* job = nullptr;
    std::unique_ptr<EETagTimer> timer;
    std::atomic<bool> registrationClosed{false};
    std::atomic<bool> hasLocalTags{false};
};

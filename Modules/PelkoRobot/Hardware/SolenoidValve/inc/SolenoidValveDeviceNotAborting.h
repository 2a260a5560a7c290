#pragma once

#include "OpSeqDeviceGeneric.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class SolenoidValveNotAborting;
class SolenoidValveProcess;
class SolenoidValveRegistration;
class TimeOverSignal;

// The module's solenoid valves: one job device with one channel (a valve device) per valve block, in a
// process of its own. Unlike the other devices it does not abort its work when the system aborts: a
// valve job that runs finishes, and the valves keep their state, so that the abort handling of other
// devices can still switch valves. A detection test drives the valve hard for 116 ms and judges the driver's current then.
// One instance per program.
//
// Threads: the module's thread builds it, assigns the valve blocks, queues registrations and starts the
// process before any job runs; from then on the blocks and queues are used only by the device's process
// (jobs, time-outs, INIT phase 1). Any thread may send it actions and read the instance.
class SolenoidValveDeviceNotAborting : public OpSeqDeviceGeneric
{
public:
    static constexpr const char* NAME = "SolenoidValveDeviceNotAborting";
    static constexpr uint8_t PRIORITY = 24;
    // The time the valve is overdriven before the current is judged.
    static constexpr uint32_t DETECTION_TIME_MS = 116;

    // Makes the process (not started) and the device with one valve device per block to come; a second
    // instance panics and does not become the program's.
    explicit SolenoidValveDeviceNotAborting(uint32_t devices);
    // Ends the process, then deletes every valve block assigned.
    ~SolenoidValveDeviceNotAborting() override;

    // Panics when there is none.
    static SolenoidValveDeviceNotAborting* getInstance();
    // Whether the program has one (no panic either way).
    static bool exists();

    // The device takes the block; misuse (a device out of range, one with a block already) panics and
    // leaves the block with the caller.
    void setValve(uint32_t device, SolenoidValveNotAborting* block);
    // The device's block; panics for a device out of range or one without a block.
    SolenoidValveNotAborting* initValve(uint32_t device);
    // Queues the registration (the device takes it) for INIT phase 1; the same panics.
    void initValve(uint32_t device, SolenoidValveRegistration* registration, uint32_t word);
    // Whether the device is in range and has a block (no panic).
    bool hasValve(uint32_t device) const;

    void start();
    // Ends the process: from then on no action finds the device and no job runs. The destructor calls
    // it; a device derived from this one calls it first in its own destructor, so that its handlers
    // never run while its members go.
    void stop();
    int32_t getProcessPid() const;

    // Records the host, then tells every queued registration the process id, in queue order, and
    // deletes it.
    void initPhase1(InitSignal* signal) override;
    void doAction(uint32_t channel, bool abortRequested) override;
    // Traces the abort phase and finalises the signal: no job is aborted, no timer stopped, no valve
    // switched.
    void abortHandler(AbortSignal* signal) override;
    // The end of a detection test: the signal carries the valve device plus 1 (0 is ignored).
    void timeOver(TimeOverSignal* signal);

private:
    struct DeviceData
    {
        std::unique_ptr<SolenoidValveNotAborting> pValve;
        std::vector<std::pair<std::unique_ptr<SolenoidValveRegistration>, uint32_t>> registrations;
    };

    // The device's data when it is in range and has a block exactly when wantValve; otherwise the panic
    // of the fault and null.
    DeviceData* checkedDevice(uint32_t device, const char* rangeText, const char* valveText, bool wantValve);
    // Finishes at once on a fault of the block; otherwise overdrives the valve and judges it when the
    // detection time is over.
    void detectionTest(uint32_t channel, uint8_t valveNo);

    std::vector<DeviceData> mDeviceData;
    std::unique_ptr<SolenoidValveProcess> process;
    static std::atomic<SolenoidValveDeviceNotAborting*> instance;
};

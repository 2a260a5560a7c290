#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AcquisitionChannelClient;
class BLDCMotorOpSeqDev;
class CoreConfiguration;
class EventControllerInstance;
class EventTargetRecorder;
class InitSignal;
class OpSeqDeviceProcess;
class TagCore;

// The framework around a device process of a block, for tests that step the time themselves: the block's
// tag processes, a running core with open interrupts, the block's init signal (entered in the event
// recorder), its event controller, the device process, acquisition channel 1 collected by the process
// (which plays the raw-data timer as well) and the block's wait device on test time. The test makes its
// devices on the process between the frame's making and Start. Made and used on the test's thread.
class DeviceHostFrame
{
public:
    // beforeHost runs in the block while the init signal is set, just before the device process is made.
    DeviceHostFrame(int32_t block, EventTargetRecorder& events, const char* coreName, const char* hostName,
                    int cyclesPerWaitTick, const std::function<void()>& beforeHost = {});
    ~DeviceHostFrame();
    DeviceHostFrame(const DeviceHostFrame&) = delete;
    DeviceHostFrame& operator=(const DeviceHostFrame&) = delete;

    // Starts the device process and the acquisition of the devices on channel 1, runs INIT phases 1 and 2
    // and puts the wait device on test time.
    void Start(const std::vector<AcquisitionChannelClient*>& acquired);
    // Registers the axes' tags with the block's tag processes from the host thread and waits until their
    // data is valid.
    void ActivateTags(const std::vector<BLDCMotorOpSeqDev*>& axes);
    // In a process of the block: the acquisition tick, and every cyclesPerWaitTick calls a tick of the
    // wait device.
    void Cycle();
    // Ends the device process, then the devices (endDevices), then the block's services, in the block;
    // then the init signal and the tag processes. The block itself stays.
    void End(const std::function<void()>& endDevices);
    void Run(const std::function<void()>& body) const;

    const int32_t block;
    std::unique_ptr<TagCore> tags;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* init = nullptr;
    std::unique_ptr<EventControllerInstance> controller;
    std::unique_ptr<OpSeqDeviceProcess> host;
    int32_t waitPid = 0;
    int cycles = 0;

private:
    const int cyclesPerWaitTick;
};

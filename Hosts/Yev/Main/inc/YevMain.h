#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"
#include "HostedSlaveReadyPoll.h"

class DQNProcess;
class DiagADC;
class LeakSensorA1;
class LeakSensorProcess;
class RemoteAnalogOut;
class RemoteAnalogOutClient;
class RemotePeakDetectorProcess;
class YevAnalogIn;
class YevFan;

// The main process of the hosted interface box, "YevMain": it owns the box's processes (the
// analog-out client, the remote-interface process in its simulator form, the analog input, the analog output, the remote peak
// detector, the fan, the leak sensor with its converter channels), registers the box's simulated electronics and
// its event-controller items, loads the built-in sequencer program and, once the slave is connected,
// polls it every second until it reports ready.
//
// Made by the box's core factory; its handlers run on its own thread.
class YevMain : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP_READY = 131;
    static constexpr uint8_t GROUP_LINES = 128;
    static constexpr uint32_t READY_POLL_COOKIE = 0;

    YevMain();
    ~YevMain() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void initPhase2(InitSignal& signal);

    std::unique_ptr<DiagADC> diagAdc;
    std::unique_ptr<LeakSensorProcess> leakSensors;
    LeakSensorA1* leakSensor = nullptr;
    std::unique_ptr<RemoteAnalogOutClient> analogOutClient;
    std::unique_ptr<DQNProcess> remoteInterface;
    std::unique_ptr<YevAnalogIn> analogIn;
    std::unique_ptr<RemoteAnalogOut> analogOut;
    std::unique_ptr<RemotePeakDetectorProcess> peakDetector;
    std::unique_ptr<YevFan> fan;
    HostedSlaveReadyPoll readyPoll;
};

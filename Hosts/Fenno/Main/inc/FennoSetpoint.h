#pragma once

#include <cstdint>
#include <vector>

#include "AppProcess.h"

class EventSignal;
class IntervalTimer;
class RemoteTemperatureSig;
class TotabSignal;

// The process "FennoSetpoint" of the column thermostat: keeps the left and right setpoints (°C, -274 for
// none) set by "TEMP" and "RTMP", lets either zone follow the remote temperature of the service
// "RemoteTemp" (polled every 5 s while open), knows whether the zones are controlled separately, and
// announces every change of the effective setpoints to the device processes of its block with a
// FennoSetpointSig. Triggers 539 to 542 report whether each zone has a valid setpoint.
//
// Made and started by the host's main; all its state belongs to its own thread.
class FennoSetpoint : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr double NO_SETPOINT = -274.0;
    static constexpr double UNCHANGED = -275.0;
    static constexpr uint32_t POLL_MS = 5000;
    static constexpr int32_t REPLY_RANGE = 502;
    static constexpr int32_t REPLY_UNKNOWN = 503;

    FennoSetpoint();
    ~FennoSetpoint() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    double effectiveLeft() const;
    double effectiveRight() const;

private:
    void onEvent(const EventSignal& event);
    void onCommand(TotabSignal& command);
    // The "TEMP" or "RTMP" value for the setpoint: reply code 0 or 502.
    int32_t setSetpoint(double value, double& setpoint);
    void onRemoteTemperature(const RemoteTemperatureSig& answer);
    void announce();
    void leftTrigger() const;
    void rightTrigger() const;

    std::vector<int32_t> receivers;
    int32_t remoteAdminPid = -1;
    uint16_t remoteHandle = 0;
    IntervalTimer* pollTimer = nullptr;
    bool separated = false;
    double left = 25.0;
    double right = 25.0;
    double remoteTemperature = NO_SETPOINT;
    bool leftRemote = false;
    bool rightRemote = false;
    bool remoteAvailable = false;
};

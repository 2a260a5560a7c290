#pragma once

#include <cstdint>
#include <memory>

#include "Fan.h"

class TraceScope;
class YevFanStatus;

// The trace scope "YevFan" of the box's fan and its process.
extern TraceScope yevFanScope;

// The fan of the interface box as the fan handler sees it (fan 0): each poll takes the speed of the last
// status and turns the box's fan-error flag into the fan-failed and fan-OK triggers; a new duty goes to
// the box as slave message group 132, command 2.
//
// Owned and used by the fan handler's thread; the status is shared with the fan's process.
class YevFanDrive : public Fan
{
public:
    static constexpr uint8_t GROUP = 132;
    static constexpr uint8_t COMMAND_DUTY = 2;

    YevFanDrive(std::shared_ptr<const YevFanStatus> status, int32_t canSlaveProxyPid);
    ~YevFanDrive() override;

    void poll() override;
    void setDuty(uint8_t percent) override;

    bool isMarkedFailed() const { return failed; }

protected:
    void sendTrigger(int32_t trigger) override;

private:
    std::shared_ptr<const YevFanStatus> status;
    int32_t canSlaveProxyPid;
    bool failed = false;
};

#pragma once

#include <cstdint>
#include <map>

#include "AppProcess.h"

class IntervalTimer;
class QTNSimulDriver;

// The process "QTNSimulWait" of a simulated line driver: a GPInfoSignal carrying a line bit starts a
// 200 ms timer at whose expiry the pulse of that line ends. Runs on its own thread.
class QTNSimulWait : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 0;
    static constexpr uint32_t STACK_SIZE = 8000;

    explicit QTNSimulWait(QTNSimulDriver& driver);
    ~QTNSimulWait() override;

    void sigHandler(SigBase* signal) override;
    // Kills the pending timers and ends the process, waiting for it.
    void end();

private:
    QTNSimulDriver& driver;
    // The running timer of each line bit; touched on the process's own thread only.
    std::map<uint16_t, IntervalTimer*> timers;
};

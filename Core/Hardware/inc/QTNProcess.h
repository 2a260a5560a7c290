#pragma once

#include <cstdint>

#include "AppProcess.h"

// The process "QTNProcess" of a dynamic core: the owner of the module's remote start/stop lines. The
// event controller's internal events concern one line each (29 to 32 the ready line, 33 and 35 the
// shutdown line, 36 to 39 the start-request, prepare, start and stop pulses); without lines to drive
// yet, the process traces each event with its line, and drops other numbers.
//
// Runs on its own thread.
class QTNProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 0;
    static constexpr uint32_t STACK_SIZE = 8000;

    QTNProcess();
    ~QTNProcess() override;

    void sigHandler(SigBase* signal) override;

    // The line that event number concerns; null for a number no line takes.
    static const char* lineForEvent(int32_t number);
};

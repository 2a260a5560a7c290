#pragma once

#include <cstdint>

#include "AppProcess.h"

// The raw-data manager of a block, the process "RawDataManagerProcess", which the block's producers of
// raw data and listings find by name from INIT phase 1 on. It records no raw data yet: every signal
// goes to the default handling.
//
// Runs on its own thread.
class RawDataManagerProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    RawDataManagerProcess();
    ~RawDataManagerProcess() override;

    void sigHandler(SigBase* signal) override;

    // A source delivered its first point: the open signal (scan) monitors learn it. No monitors exist
    // yet, so nobody is told.
    void NotifySignalMonitors(uint16_t source);
    void NotifyScanMonitors(uint16_t source);
};

#pragma once

#include "CMR.h"
#include "CalibCmd.h"
#include "ConcurrentTransportAction.h"

#include <memory>

struct CalibJob;

// A client's calibration job: a calibration command, or a whole calibration job when one is given. On
// return the command record is the one the calibration answered, with its results. Used by the thread
// that holds it.
class ConcurrTrnspAct_CalibCmd : public ConcurrentTransportAction
{
    TYPED_OBJECT(ConcurrTrnspAct_CalibCmd)

public:
    ConcurrTrnspAct_CalibCmd();
    // The action owns the job until the calibration takes it.
    ConcurrTrnspAct_CalibCmd(int32_t handle, std::unique_ptr<CalibJob> job);
    ConcurrTrnspAct_CalibCmd(int32_t handle, const CalibCmd& command);
    ~ConcurrTrnspAct_CalibCmd() override;

    // The base text, then the command and the results.
    std::string printParams(const std::string& indent) override;

    // The default command: code 0, no options, no scope level.
    static CalibCmd defaultCommand() { return CalibCmd(0, 0, 0, -1, 0, 0, 0, 0); }

    CalibCmd calibCmd = defaultCommand();
    int32_t CalibTranslationUpdateResult = 0;
    int32_t CalibState = 0;
    CMR cmr;
    bool Hit = false;
    std::unique_ptr<CalibJob> calibJob;
};

#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"
#include "SignalHandle.h"

class DiagBuffer;
class StumblingBlockSig;
class StumblingGoalSig;
class StumblingVolumeSig;

// Stands between the time table and the source of run time: it passes the time table's next point on as
// a goal to the run timer, or to a volume source while one has taken over, and returns the block with
// the time reached. It forwards the run timer's run start and stop to the time table. Made and owned by
// the time table; all its work is done in its handler.
class StumblingSwitch : public AppProcess
{
public:
    StumblingSwitch();
    ~StumblingSwitch() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void blockRequested(StumblingBlockSig* block);
    void goalReached(StumblingGoalSig* goal);
    void sourceSwitched(StumblingVolumeSig* volume);
    // The goal of the pending block (if any) to pid.
    void sendPendingGoal(int32_t pid);

    // "STGH": one entry per switch of the goal source; "STBH": one per goal set (0) or reached (1).
    std::unique_ptr<DiagBuffer> modeDiag;
    std::unique_ptr<DiagBuffer> goalDiag;
    int32_t goalSource = 0;
    int32_t runTimerPid = -1;
    int32_t volumePid = -1;
    int32_t timeTablePid = -1;
    SignalHandle<StumblingBlockSig> pendingBlock;
};

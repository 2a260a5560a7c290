#pragma once

#include <cstdint>

#include "SigBase.h"

// A process's registration for run-timer notifications: the kind (0 analysis, 1 run, 2 post-run go to
// "RunTimer", 3 timeout goes to "MoccaProcess"), whether it wants the start and the stop notification,
// and for a run start whether it must acknowledge it. The registering process is the sender. Used by
// one thread at a time: its maker, then the process that files it.
class RunTimerRegisterSignal : public SigBase
{
    TYPED_OBJECT(RunTimerRegisterSignal)

public:
    static constexpr int32_t KIND_ANALYSIS = 0;
    static constexpr int32_t KIND_RUN = 1;
    static constexpr int32_t KIND_POST_RUN = 2;
    static constexpr int32_t KIND_TIMEOUT = 3;

    RunTimerRegisterSignal(int32_t kind, bool notifyAtStart, bool notifyAtStop);
    ~RunTimerRegisterSignal() override;

    // Clears the acknowledge flag; a registration that is not a run start panics first.
    void setNoAcknowledge();

    int32_t getKind() const { return kind; }
    bool getNotifyAtStart() const { return notifyAtStart != 0; }
    bool getNotifyAtStop() const { return notifyAtStop != 0; }
    bool getAcknowledge() const { return acknowledge != 0; }

private:
    int32_t kind;
    uint8_t notifyAtStart;
    uint8_t notifyAtStop;
    uint8_t acknowledge = 1;
};

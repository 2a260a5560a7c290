#pragma once

#include <array>
#include <cstdint>

// The event-controller configuration of one rotary valve: the not-ready conditions, filters and
// permanent error it adds to the module, the rules on its triggers, the internal events that reach the
// valve, the machines of a missing, failed, remotely open, locked or local valve, and the remote-lock
// and local-state commands the event controller answers for it. Built once, in the registration phase.
//
// Used by the valve's thread only.
class RotaryValveEventControl
{
public:
    RotaryValveEventControl() = default;

    void setMissingIds(int32_t notReady, int32_t second, int32_t filterB, int32_t filterA);
    void setWaitIds(int32_t loadWait, int32_t injWait, int32_t extra);
    void setFailedIds(int32_t first, int32_t filterB, int32_t filterA);
    void setRemoteIds(int32_t valveIndex, int32_t locked, int32_t unlocked, int32_t allowed, int32_t notAllowed);

    // Sends every registration of valve index v to the event controller.
    void defineRotaryValveEvents(int32_t v, int32_t eventControllerPid) const;

private:
    struct Remote
    {
        bool set = false;
        int32_t allowedStateEvent = 0;
        int32_t notAllowedStateEvent = 0;
        int32_t lockedStateEvent = 0;
        int32_t unlockedStateEvent = 0;
    };

    bool missingSet = false;
    int32_t missingNotReadyId = 0;
    int32_t missingSecondId = 0;
    int32_t missingFilterB = 0;
    int32_t missingFilterA = 0;
    bool waitSet = false;
    int32_t loadWaitNotReadyId = 0;
    int32_t injWaitNotReadyId = 0;
    int32_t waitExtraId = 0;
    bool failedSet = false;
    int32_t failedFirstId = 0;
    int32_t failedFilterB = 0;
    int32_t failedFilterA = 0;
    std::array<Remote, 3> remote{};
};

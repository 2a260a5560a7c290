#pragma once

#include <cstdint>

#include "SigBase.h"

// The signals between an owner and the block's repetitive-notification process: the start and stop of
// one numbered notification (always returned, accepted cleared on refusal), a due slice, and the flow
// that a flow source announces. Each is used by one thread at a time: its maker, then its receiver.

class RepetitiveNotificationStartSignal : public SigBase
{
    TYPED_OBJECT(RepetitiveNotificationStartSignal)

public:
    static constexpr int32_t MODE_VOLUME = 0;
    static constexpr int32_t MODE_TIME = 1;

    RepetitiveNotificationStartSignal(int32_t id, int32_t mode, double volSlice, double timeSlice,
                                      bool onlyDuringRun, bool removeAfterCheck, double startVol, double startTime);
    ~RepetitiveNotificationStartSignal() override;

    int32_t getId() const { return id; }
    int32_t getMode() const { return mode; }
    double getVolSlice() const { return volSlice; }
    double getTimeSlice() const { return timeSlice; }
    bool getOnlyDuringRun() const { return onlyDuringRun != 0; }
    bool getRemoveAfterCheck() const { return removeAfterCheck != 0; }
    double getStartVol() const { return startVol; }
    double getStartTime() const { return startTime; }
    bool getAccepted() const { return accepted != 0; }
    void clearAccepted() { accepted = 0; }

private:
    int32_t id;
    int32_t mode;
    double volSlice;
    double timeSlice;
    uint8_t onlyDuringRun;
    uint8_t removeAfterCheck;
    double startVol;
    double startTime;
    uint8_t accepted = 1;
};

class RepetitiveNotificationStopSignal : public SigBase
{
    TYPED_OBJECT(RepetitiveNotificationStopSignal)

public:
    explicit RepetitiveNotificationStopSignal(int32_t id);
    ~RepetitiveNotificationStopSignal() override;

    int32_t getId() const { return id; }
    bool getAccepted() const { return accepted != 0; }
    void clearAccepted() { accepted = 0; }

private:
    int32_t id;
    uint8_t accepted = 1;
};

class RepetitiveNotificationSignal : public SigBase
{
    TYPED_OBJECT(RepetitiveNotificationSignal)

public:
    RepetitiveNotificationSignal(int32_t id, double runTime, double timeMark, double volumeMark);
    ~RepetitiveNotificationSignal() override;

    int32_t getId() const { return id; }
    double getRunTime() const { return runTime; }
    double getTimeMark() const { return timeMark; }
    double getVolumeMark() const { return volumeMark; }

private:
    int32_t id;
    double runTime;
    double timeMark;
    double volumeMark;
};

class RepetitiveNotificationUpdateFlowSignal : public SigBase
{
    TYPED_OBJECT(RepetitiveNotificationUpdateFlowSignal)

public:
    // Microlitres per minute.
    explicit RepetitiveNotificationUpdateFlowSignal(double flow);
    ~RepetitiveNotificationUpdateFlowSignal() override;

    double getFlow() const { return flow; }

private:
    double flow;
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>

class SyncSignal;
class TriggerModeComplete;

// One scheduled decision of the fraction collection (begin or end a fraction, move, switch the valve,
// start or stop a run, change the trigger mode ...), due at a run time, a volume or a third quantity.
// Every trigger draws its number from one counter of the program. A trigger is used by one thread at a
// time (the fraction-collection process that holds it); the counter may be drawn from by any thread.
class FractionTrigger
{
public:
    // The value of a due quantity that is not set.
    static constexpr double NOT_SET = 2147483647.0;
    static constexpr int32_t TRIG_TYPE_NULL = 0;
    static constexpr int32_t TRIG_TYPE_TIME_NEXT = 1;
    static constexpr int32_t TRIG_TYPE_VOL_NEXT = 2;
    static constexpr int32_t TRIG_TYPE_NOF_NEXT = 3;
    static constexpr int32_t TRIG_TYPE_AEQUI_OFF = 4;
    static constexpr int32_t TRIG_TYPE_MAN_BOF = 5;
    static constexpr int32_t TRIG_TYPE_MAN_TT_BOF = 6;
    static constexpr int32_t TRIG_TYPE_GPIO_BOF = 11;
    static constexpr int32_t TRIG_TYPE_GPIO_PRE_EOF = 12;
    static constexpr int32_t TRIG_TYPE_PDET_BOP = 14;
    static constexpr int32_t TRIG_TYPE_PDET_PRE_EOP = 15;
    static constexpr int32_t TRIG_TYPE_MAN_TT_EOF = 10;
    static constexpr int32_t TRIG_TYPE_MAN_EOF = 9;
    static constexpr int32_t TRIG_TYPE_GPIO_EOF = 13;
    static constexpr int32_t TRIG_TYPE_PDET_EOP = 16;
    static constexpr int32_t TRIG_TYPE_OVERFILL = 17;
    static constexpr int32_t TRIG_TYPE_RECOVER_BEGIN = 18;
    static constexpr int32_t TRIG_TYPE_RECOVER_END = 19;
    static constexpr int32_t TRIG_TYPE_RECOVERY_OVERFILL = 20;
    static constexpr int32_t TRIG_TYPE_MOVE_TO_NEXT_FRACTION_POS_AFTER_RINSE = 26;
    static constexpr int32_t TRIG_TYPE_MOVE_TO_HOME = 27;
    static constexpr int32_t TRIG_TYPE_CANCEL_FRACTION = 44;
    static constexpr int32_t TRIG_TYPE_MOVE_TO_RINSE = 29;
    static constexpr int32_t TRIG_TYPE_GO_TO_START_POS = 31;
    static constexpr int32_t TRIG_TYPE_PREP_GO_TO_START_POS = 32;
    static constexpr int32_t TRIG_TYPE_SWITCH_VALVE_TO_NEEDLE_RINSE = 34;
    static constexpr int32_t TRIG_TYPE_SWITCH_VALVE_TO_NEEDLE_CALIBRATION = 35;
    static constexpr int32_t TRIG_TYPE_START_RUN = 36;
    static constexpr int32_t TRIG_TYPE_STOP_RUN = 37;
    static constexpr int32_t TRIG_TYPE_POST_STOP_RUN = 38;
    static constexpr int32_t TRIG_TYPE_BEGIN_ANALYSIS = 39;
    static constexpr int32_t TRIG_TYPE_END_ANALYSIS = 40;
    static constexpr int32_t TRIG_TYPE_POST_END_ANALYSIS = 41;
    static constexpr int32_t TRIG_TYPE_UPDATE_TRIGGER_MODE_AFTER_DELAY = 42;
    static constexpr int32_t TRIG_TYPE_UPDATE_TRIGGER_MODE_AT_ONCE = 43;
    static constexpr int32_t TRIG_TYPE_ON_ABORT_BEGIN = 45;
    static constexpr int32_t TRIG_TYPE_ON_ABORT_DONE = 46;
    static constexpr int32_t TRIG_TYPE_LAST = 46;
    // Above it a trigger made with resetCounter starts the numbers again at 1.
    static constexpr int32_t COUNTER_RESET_LIMIT = 1999999999;
    // Above it the counter is near its end: every new trigger reports it.
    static constexpr int32_t COUNTER_RANGE_LIMIT = 2147000000;

    FractionTrigger(int32_t trigType, double dueTime, double dueVol, double duePow, int32_t delayMode, double delay,
                    bool resetCounter);
    // A new number; the due values, delay, type and source, but neither sync nor trigger-mode set.
    FractionTrigger(const FractionTrigger& other);
    FractionTrigger& operator=(const FractionTrigger&) = delete;
    // Sends a completion sync still held.
    virtual ~FractionTrigger();

    // dueTime, else dueVol, else duePow: the first that is set.
    double getDue() const;
    std::string toString() const;
    // The name of a trigger type; an empty text (after a panic) for type 0 and unknown types.
    static std::string getTriggerTypeString(int32_t trigType);

    // The next number the counter gives; for tests that reach its limits.
    static void presetCounter(int32_t next);

    int32_t getTrigNum() const { return trigNum; }
    int32_t getTrigType() const { return trigType; }
    void setTrigType(int32_t value) { trigType = value; }
    double getDueTime() const { return dueTime; }
    void setDueTime(double value) { dueTime = value; }
    double getDueVol() const { return dueVol; }
    double getDuePow() const { return duePow; }
    int32_t getDelayMode() const { return delayMode; }
    void setDelayMode(int32_t value) { delayMode = value; }
    double getDelay() const { return delay; }
    void setDelay(double value) { delay = value; }
    bool isReactivated() const { return reactivated; }
    void setReactivated(bool value) { reactivated = value; }
    int32_t getSourceKind() const { return sourceKind; }
    void setSourceKind(int32_t value) { sourceKind = value; }
    const std::string& getSourceName() const { return sourceName; }
    void setSourceName(const std::string& value) { sourceName = value; }
    int32_t getSignalId() const { return signalId; }
    void setSignalId(int32_t value) { signalId = value; }

    // Takes the sync when none is held yet (answers false and leaves it to the caller otherwise).
    bool storeCompletionSync(SyncSignal* sync);
    SyncSignal* takeCompletionSync();
    // Sends the held sync, if any.
    void sendCompletionSync();
    void storePendingTriggerMode(TriggerModeComplete* mode);
    TriggerModeComplete* takePendingTriggerMode();

private:
    static int32_t drawNumber(bool resetCounter);

    int32_t trigNum;
    double dueTime;
    double dueVol;
    double duePow;
    int32_t delayMode;
    double delay;
    bool reactivated = false;
    int32_t trigType;
    int32_t sourceKind = 0;
    std::string sourceName;
    int32_t signalId = 0;
    SyncSignal* completionSync = nullptr;
    std::unique_ptr<TriggerModeComplete> pendingTriggerMode;
};

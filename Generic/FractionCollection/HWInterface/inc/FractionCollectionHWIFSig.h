#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "SigBase.h"

class FractionTrigger;

// The base of the fraction collection's hardware-interface signals: the requests of the device to the
// hardware side of its module and the reports of the hardware side to the device. Each carries a
// sequence number drawn from one counter of the program, its kind, a run time, the trigger on whose
// account it was made (owned) and the hardware side's reply. The signals are passed by pointer between
// processes of one program and carry no payload in the stream. Only the thread that holds a signal
// touches it; the sequence counter may be drawn from by any thread.
class FractionCollectionHWIFSig : public SigBase
{
    TYPED_OBJECT(FractionCollectionHWIFSig)

public:
    enum SigType : int32_t
    {
        FRACTION_BEGIN_SIG = 1,
        FRACTION_END_SIG = 2,
        SET_POSITION_SIG = 3,
        LOCK_TRAY_SIG = 4,
        SWITCH_ACTIVITY_SIG = 5,
        ACTION_BRACKET_SIG = 6,
        FC_CONFIGURATION_SIG = 7,
        FC_CONFIGFEEDBACK_SIG = 8,
        DELAYSENSOR_CONFIG_SIG = 9,
        FRACTIONDATA_CONFIG_SIG = 10,
        HW_READY_SIG = 11,
        HW_POSITION_CHANGED = 12,
        PURGE_SIG = 13,
    };
    // The replies as the fraction collection reads them.
    static constexpr int32_t REPLY_DONE = 0;
    static constexpr int32_t REPLY_INTERRUPTED = 1;
    static constexpr int32_t REPLY_ABORTED = 2;
    static constexpr int32_t REPLY_FAILED = 3;
    static constexpr double NO_RUN_TIME = -1.0;

    FractionCollectionHWIFSig(int32_t sigType, FractionTrigger* trigger = nullptr, double runTime = NO_RUN_TIME);
    // Deletes the trigger still held.
    ~FractionCollectionHWIFSig() override;

    std::string typeName() const;
    // "id " + SigId + ", " + the type name; a kind may add its fields.
    virtual std::string toString() const;
    // The reply as text: "DONE", "INTERRUPTED" (only when interruptedNamed), "ABORTED", "FAILED" or
    // "RE " + the number.
    std::string replyText(bool interruptedNamed) const;

    FractionTrigger* takeTrigger();
    FractionTrigger* getTrigger() const { return trigger.get(); }

    int32_t getSigId() const { return SigId; }
    // A request sent again keeps the number of the one it repeats.
    void setSigId(int32_t value) { SigId = value; }
    int32_t getSigType() const { return sigType; }
    double getRunTime() const { return runTime; }
    void setRunTime(double value) { runTime = value; }
    int32_t getReply() const { return reply; }
    void setReply(int32_t value) { reply = value; }

private:
    int32_t SigId;
    int32_t sigType;
    double runTime;
    std::unique_ptr<FractionTrigger> trigger;
    int32_t reply = REPLY_DONE;
};

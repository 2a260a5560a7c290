#pragma once

#include <cstdint>
#include <memory>

class DiagBuffer;
class DiagCycleTime;
class QTNLine;

// The reasons that hold a static line low: the line is pulled exactly while the force counter is 0 and
// at least one of the internal, instruction and bus-received reasons is set. The hardware reason only
// records what the line word shows.
class QTNLineState
{
public:
    enum Reason : int32_t
    {
        REASON_CAN = 0,
        REASON_INTERNAL = 1,
        REASON_INSTRUCTION = 2,
        REASON_HARDWARE = 3,
        REASON_FORCE = 4,
    };

    QTNLineState(QTNLine& line, int32_t pin);
    ~QTNLineState();
    QTNLineState(const QTNLineState&) = delete;
    QTNLineState& operator=(const QTNLineState&) = delete;

    void setBuffer(DiagBuffer* newBuffer) { buffer = newBuffer; }

    void setInternalReason(bool set);
    void setInstructionReason(bool set);
    void setCanReceivedReason(bool set);
    void setForce(bool on);
    // The line word shows the line low (true) or high.
    void setHardwareReason(bool low);

    int32_t getForce() const { return force; }
    bool getInternal() const { return internal; }
    bool getInstruction() const { return instruction; }
    bool getCanReceived() const { return canReceived; }
    bool getHardware() const { return hardware; }

private:
    void traceCall(const char* setter, int32_t argument) const;
    void releaseAndCheck();

    QTNLine& line;
    const int32_t pin;
    int32_t force = 0;
    bool internal = false;
    bool instruction = false;
    bool canReceived = false;
    bool hardware = false;
    DiagBuffer* buffer = nullptr;
    std::unique_ptr<DiagCycleTime> cycleTime;
    Reason lastReason = REASON_HARDWARE;
};

#pragma once

#include <cstdint>
#include <string>

class SigBase;

// The pending initiator of work that the sequencer manager carries out through its lists: the signal
// that is answered only when that work is done (a command, or an abort phase signal), with the number
// of parties that still have to finish. Destroying the record answers the initiator: an abort phase
// signal is finalised, any other signal is returned to its sender. Used by the manager's thread only.
class CosyInstruction
{
public:
    // Kinds of use: a reset, a start and a stop.
    static constexpr int32_t KIND_RESET = 3;
    static constexpr int32_t KIND_START = 4;
    static constexpr int32_t KIND_STOP = 5;

    CosyInstruction(SigBase* initiator, int32_t count, int32_t kind);
    ~CosyInstruction();
    CosyInstruction(const CosyInstruction&) = delete;
    CosyInstruction& operator=(const CosyInstruction&) = delete;

    // One party has finished: the number still outstanding.
    int32_t release() { return --count; }
    void setCount(int32_t value) { count = value; }
    int32_t getCount() const { return count; }
    int32_t getKind() const { return kind; }

    // The initiator is a command of a host command unit.
    bool isFromCommandUnit() const;
    // The cuId of a command initiator; 0 for any other.
    int32_t getCuId() const;
    // A command initiator gets the reply code, acknowledged when it is 0; any other is left alone.
    void setReply(int32_t code);
    std::string dump() const;

private:
    SigBase* initiator;
    int32_t count;
    const int32_t kind;
};

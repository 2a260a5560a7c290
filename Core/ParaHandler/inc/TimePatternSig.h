#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TotabSignal.h"

// A timed pattern of settings of one parameter for its owner: (run time, instruction) tuples in the
// order they were added, the last one usually the HOME value at INFINITE. The signal is itself the
// first instruction, so an owner that does not read the tuples handles it like a set command of the
// same token. Times are hundredths of a second of run time. Owned by one thread at a time; it owns the
// instructions of its further tuples.
class TimePatternSig : public TotabSignal
{
    TYPED_OBJECT(TimePatternSig)

public:
    static constexpr uint32_t CLASS_ID = 25;
    static constexpr uint32_t INFINITE = 0xFFFFFFA0u;  // RunTimer::INFINITE, the HOME tuple's time

    struct Tuple
    {
        uint32_t time;
        TotabSignal* instruction;
    };

    TimePatternSig();
    explicit TimePatternSig(int32_t maxTuples);
    ~TimePatternSig() override;

    void setOwner(int32_t newOwner, int32_t queuePid) override;
    // The TotabSignal part, the read cursor, the number of tuples, then each tuple's time followed, from
    // the second tuple on, by its instruction.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    // The pattern takes instruction. The first one gives the signal its token, mnemonic, arguments,
    // instruction text, origin, command-unit id and completion sync, and is deleted.
    void add(uint32_t time, TotabSignal* instruction);
    void addHome(TotabSignal* instruction) { add(INFINITE, instruction); }

    int32_t size() const;
    // The tuple at the index; the last tuple when there is none there. Not for an empty pattern.
    const Tuple& tuple(int32_t index) const;
    const Tuple& first() const { return tuple(0); }
    const Tuple& second() const { return tuple(1); }
    const Tuple& third() const { return tuple(2); }
    const Tuple& last() const { return tuple(size() - 1); }
    // The tuple's time in seconds; -1 for INFINITE.
    static double seconds(const Tuple& tuple);
    double firstSeconds() const { return seconds(first()); }
    double secondSeconds() const { return seconds(second()); }
    double thirdSeconds() const { return seconds(third()); }

    // Sequential reading: the tuple at the cursor (the last one past the end), then the cursor advances.
    const Tuple& next();
    bool hasMore() const { return readCursor < size(); }
    bool isConstant() const { return first().time == last().time; }
    // The addressee recorded in the last tuple's instruction.
    int32_t owner() const;
    // "TimePattern : size n", then a line "@s.ss sec - answer" per tuple.
    std::string text() const;
    // Set by the time table's chronologies: 1 for the pattern of a run's end (built at INFINITE). It stays
    // with the builder: a copy starts at 0.
    void setFlag(uint8_t value) { flag = value; }
    uint8_t getFlag() const { return flag; }

private:
    std::vector<Tuple> tuples;
    int32_t readCursor = 0;
    int32_t maxTuples = -1;
    uint8_t flag = 0;
};

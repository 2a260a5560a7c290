/*
 * Builds the line waits: each pairs a condition on the line input word with its trigger numbers.
 */
#include "QTNWaits.h"

#include "QTNDriver.h"
#include "WaitFProcess.h"

namespace
{
uint16_t lineWord()
{
    // Preset to all lines high, so a read that leaves the word untouched shows no line as low.
    uint16_t word = QTNDriver::ALL_LINES;
    QTNDriver::readWord(QTNDriver::LINE_INPUT, word);
    return word;
}

template <uint16_t MASK>
int32_t lineLow()
{
    return (lineWord() & MASK) == 0 ? 1 : 0;
}

int32_t readyHigh()
{
    return (lineWord() & 0x01) != 0 ? 1 : 0;
}

struct WaitKind
{
    WaitFProcess::Condition condition;
    int32_t pendingTrigger;
};

// The index passed to create selects the row without a check, so the order must match the wait
// numbers.
constexpr WaitKind KINDS[] = {
    {&readyHigh, 269},        // "WRMR"
    {&lineLow<0x02>, 259},    // "WRSD"
    {&lineLow<0x10>, 263},    // "WRSP"
    {&lineLow<0x20>, 261},    // "WRST"
    {&lineLow<0x04>, 267},    // "WRSR"
    {&lineLow<0x08>, 265},    // "WRPR"
};
}  // namespace

std::unique_ptr<WaitFProcess> QTNWaits::create(int32_t index)
{
    const WaitKind& kind = KINDS[index];
    // The second trigger is the pending one plus 1, for example 269 and 270.
    return std::make_unique<WaitFProcess>(kind.condition, kind.pendingTrigger, kind.pendingTrigger + 1, TIMEOUT_ERROR,
                                          true);
}

#pragma once

#include <cstdint>

#include "SigBase.h"

// The signals between the remote start/stop line driver, the line process and its pins. Each is used by
// one thread at a time: its maker, then its receiver, which deletes it.

// The module type whose leak sensor differs from the others'.
extern const char* const QTN_MODULE_P5102K;

// A change of the line word (seven active-low lines in bits 0 to 6), from the driver to its owner.
class QTNInterruptSignal : public SigBase
{
    TYPED_OBJECT(QTNInterruptSignal)

public:
    explicit QTNInterruptSignal(uint16_t word = 0x7F);
    ~QTNInterruptSignal() override;

    uint16_t getWord() const { return word; }

private:
    uint16_t word;
};

// The level of one line as the line word shows it (1 high, 0 low), from the line process to the pin.
class QTNHardwareSignal : public SigBase
{
    TYPED_OBJECT(QTNHardwareSignal)

public:
    explicit QTNHardwareSignal(uint16_t mask = 0, int32_t level = 1);
    ~QTNHardwareSignal() override;

    uint16_t getMask() const { return mask; }
    int32_t getLevel() const { return level; }

private:
    uint16_t mask;
    int32_t level;
};

// A command for one pin: a pulse of a length, or the instruction reason of a static line.
class QTNInstructionSignal : public SigBase
{
    TYPED_OBJECT(QTNInstructionSignal)

public:
    enum Form : int32_t
    {
        PULSE = 0,
        LEVEL = 1,
    };

    QTNInstructionSignal(Form form = PULSE, int32_t value = 0);
    ~QTNInstructionSignal() override;

    Form getForm() const { return form; }
    uint16_t getLength() const { return static_cast<uint16_t>(value); }
    bool getLevel() const { return value != 0; }

private:
    Form form;
    int32_t value;
};

// Switches the bus reports of the pin with the line code off (flag set) or on.
class QTNSkipCanSignal : public SigBase
{
    TYPED_OBJECT(QTNSkipCanSignal)

public:
    explicit QTNSkipCanSignal(int32_t code = 0, bool flag = false);
    ~QTNSkipCanSignal() override;

    int32_t getCode() const { return code; }
    bool getFlag() const { return flag; }

private:
    int32_t code;
    bool flag;
};

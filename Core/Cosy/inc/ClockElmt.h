#pragma once

#include "ListElement.h"

// The base of the elements that work with a numbered clock of the block's clock manager: the clock,
// a time in hundredths of a second and whether the time is a clock time.
class ClockElmt : public ListElement
{
public:
    void dump(std::string& out) const override;

protected:
    // Reads the list name and the clock (argument 1).
    bool setupClock(TotabSignal& line);

    bool absolute = false;
    int32_t time = 0;
    int32_t clock = -1;
};

// COSY:AT: the clock sends the sync once at the time; the list goes on at once.
class AtElmt final : public ClockElmt
{
public:
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
};

// COSY:PER: the clock sends the sync every period; a period of 0 or below removes the periodic sync
// of that period instead. Every halt of the list withdraws it.
class PerElmt final : public ClockElmt
{
public:
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
    void reset() override;
};

// COSY:WCLK: waits until the clock reaches the time, then the clock sends the sync (when given). A
// stopped or unknown clock raises event 'V' 398 and the list goes on.
class WclkElmt final : public ClockElmt
{
public:
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
};

// COSY:CSTA: starts the clock at the value, making it when it does not exist; every halt of the list
// stops it again.
class CstaElmt final : public ClockElmt
{
public:
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
    void reset() override;
};

// COSY:CSTO: stops the clock.
class CstoElmt final : public ClockElmt
{
public:
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
};

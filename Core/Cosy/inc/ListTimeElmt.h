#pragma once

#include "ListElement.h"

// COSY:TIME: sets the list's own clock to the value.
class TimeElmt final : public ListElement
{
public:
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
    void dump(std::string& out) const override;

private:
    int32_t time = 0;
};

// COSY:WAIT: waits the duration on the list's own clock, in whole ticks counted from the clock's
// time when the clock manager takes the request.
class WaitElmt final : public ListElement
{
public:
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
    void dump(std::string& out) const override;
};

// COSY:TOT: arms the list's time-out anew (0 disarms it).
class TotElmt final : public ListElement
{
public:
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
    void dump(std::string& out) const override;

private:
    // In hundredths of a second.
    int32_t timeout = 0;
};

#pragma once

#include <string>

#include "ListElement.h"

// The elements that leave a mark and go on at once.
class MarkElmt : public ListElement
{
public:
    void dump(std::string& out) const override;
};

// COSY:TRC: enters "COSY:TRC <list>,'<text>'" into the list's sequence buffer and traces it.
class TrcElmt final : public MarkElmt
{
public:
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;

private:
    std::string message;
};

// COSY:REM: a remark; it only traces.
class RemElmt final : public MarkElmt
{
public:
    int32_t execute(CosyList& list) override;
};

// COSY:~LED: switches a host indicator on, off or over (LEDs 1 to 4, 9 and 10 drive indicators 1 to 6).
class LedElmt final : public MarkElmt
{
public:
    enum Mode : int32_t
    {
        OFF = 0,
        ON = 1,
        TOGGLE = 2,
    };

    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;

private:
    int32_t led = 0;
    int32_t ledMode = OFF;
    bool lit = false;
};

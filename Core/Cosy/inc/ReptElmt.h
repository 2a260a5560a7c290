#pragma once

#include "ListElement.h"

// COSY:REPT: runs the block up to its ERPT as often as its count says (0: not at all). Before every
// pass it makes a round trip to the sync manager, so that a loop always lets the list's other signals in.
class ReptElmt final : public ListElement
{
public:
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
    void checkSync(bool available) override;
    // Reloads the count.
    void reset() override;
    void setPartner(int32_t index) override { endIndex = index; }
    void dump(std::string& out) const override;

private:
    int32_t remaining = 0;
    int32_t repeatCount = 0;
    int32_t endIndex = 0;
};

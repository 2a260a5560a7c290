#pragma once

#include "ListElement.h"

// COSY:IF: asks the sync manager whether one of its syncs is there; goes on with the next element when
// one is, else at its skip target (behind its ELSE, or behind its FI without one).
class IfElmt : public ListElement
{
public:
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
    void setPartner(int32_t index) override { elseIndex = index; }
    void dump(std::string& out) const override;

protected:
    // Whether the answer of the check takes the branch after the element.
    virtual bool takesBranch(int32_t answer) const { return answer == AVAILABLE; }

private:
    int32_t elseIndex = 0;
};

// COSY:IFN: IF with the branch reversed: the next element when none of the syncs is there.
class IfnElmt final : public IfElmt
{
protected:
    bool takesBranch(int32_t answer) const override { return answer == IDLE; }
};

#pragma once

#include "ListElement.h"

// The elements that close or divide a block: they only go on with the element the list linked them to.
class BlockLinkElmt : public ListElement
{
public:
    int32_t execute(CosyList& list) override;
    void dump(std::string& out) const override;
};

// COSY:ELSE: the if-branch that reaches it goes on behind the FI.
class ElseElmt final : public BlockLinkElmt
{
public:
    void setPartner(int32_t index) override { ifIndex = index; }
    void dump(std::string& out) const override;
    int32_t getIfIndex() const { return ifIndex; }

private:
    int32_t ifIndex = 0;
};

// COSY:FI: closes an IF or IFN block.
class FiElmt final : public BlockLinkElmt
{
};

// COSY:ERPT: closes a REPT block; it goes back to its REPT.
class ErptElmt final : public BlockLinkElmt
{
};

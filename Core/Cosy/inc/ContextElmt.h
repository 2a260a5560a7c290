#pragma once

#include <string>

#include "ListElement.h"

// COSY:PUSH and COSY:POP: save and restore a parameter context at the block's parameter handler and
// wait until it has answered. PUSH keeps its parameter list on the list's value stack, POP takes the
// top one from it.
class ContextElmt : public ListElement
{
public:
    int32_t execute(CosyList& list) override;
    void dump(std::string& out) const override;
    // The parameter handler has answered: the element is done.
    int32_t contextReply();

protected:
    // Moves the list's value stack and sends the signal to the parameter handler.
    virtual void sendContext(CosyList& list, int32_t parameterHandler) = 0;
};

class PushElmt final : public ContextElmt
{
public:
    bool setup(TotabSignal& line) override;
    int32_t pushReply() { return contextReply(); }

private:
    void sendContext(CosyList& list, int32_t parameterHandler) override;

    std::string value;
};

class PopElmt final : public ContextElmt
{
public:
    int32_t popReply() { return contextReply(); }

private:
    void sendContext(CosyList& list, int32_t parameterHandler) override;
};

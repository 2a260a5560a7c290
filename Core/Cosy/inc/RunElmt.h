#pragma once

#include <string>

#include "ListElement.h"

class RunChildSignal;

// COSY:RUN: starts a child list through the manager and goes on once the child has started; the list's
// END waits for its children. A child that cannot be started aborts the list with the refusal's code.
class RunElmt : public ListElement
{
public:
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
    void dump(std::string& out) const override;

    // The manager's or the child's answer to the start.
    virtual void childReply(RunChildSignal& reply);
    virtual bool isRun() const { return true; }
    // The sync the child sends when it ends.
    virtual int32_t endSync(const CosyList&) const { return getSync(0); }
    // The finish signal of a child has come back.
    virtual void childFinalized(const std::string&, int32_t) {}
    const std::string& getChild() const { return child; }

protected:
    std::string child;
    int32_t childResult = 0;
};

// COSY:CALL: starts a child list and waits for its end sync, the list's private sync. A child that halts
// before its end never sends it: its finish signal then aborts the list with error 1.
class CallElmt final : public RunElmt
{
public:
    void childReply(RunChildSignal& reply) override;
    void syncAvailable(bool available, int32_t sync) override;
    bool isRun() const override { return false; }
    int32_t endSync(const CosyList& list) const override;
    void childFinalized(const std::string& name, int32_t result) override;
};

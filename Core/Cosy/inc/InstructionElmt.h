#pragma once

#include "ListElement.h"
#include "SignalHandle.h"

class DiagBuffer;
class TraceScope;

// The base of the elements that send a firmware instruction (the nested instruction of their line) to
// the owner of its command and wait for its reply; a fresh copy is sent at every run.
class InstructionElmt : public ListElement
{
public:
    static constexpr int32_t EVENT_BAD_ACK = 305;

    // Every line of an element goes to the trace scope of its kind.
    explicit InstructionElmt(TraceScope& kindScope);
    ~InstructionElmt() override;

    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
    void dump(std::string& out) const override;
    int32_t getWaitTime() const { return waitTime; }

    // The instruction-error buffer of the calling block's lists: entered by the block's manager.
    static void registerDiagBuffer(DiagBuffer* buffer);
    static void unregisterDiagBuffer();
    static DiagBuffer* findDiagBuffer();

protected:
    // Sends a copy of the instruction, with the completion sync for activeSync when it is not 0.
    void sendInstruction(CosyList& list);
    // Reports a reply without acknowledge: "IERR" row, event 'V' 305 with the list number and, under an
    // analysis stamp, the reply's own error event.
    void checkAcknowledge(const CosyList& list, TotabSignal& reply) const;
    // Forwards a completion sync the command's owner did not keep.
    static void forwardCompletion(TotabSignal& reply);
    void traceReply(TotabSignal& reply) const;
    // Whether a reply with its sync pending means the element is done (IPAR) or waits on (ISEQ).
    virtual bool waitsForSync() const = 0;
    // Picks the sync that reports the instruction's completion, and registers the wait for it.
    virtual void prepareSync(CosyList& list) = 0;

    TraceScope& scope;
    SignalHandle<TotabSignal> instruction;
    int32_t destination = 0;
    int32_t activeSync = 0;
    int32_t reportedError = 0;
};

// COSY:IPAR: the next element follows as soon as the reply is back.
class IparElmt final : public InstructionElmt
{
public:
    IparElmt();
    void totabReply(CosyList& list, TotabSignal& reply) override;

private:
    bool waitsForSync() const override { return false; }
    void prepareSync(CosyList&) override {}
};

// COSY:ISEQ: the next element follows once the reply is back and the instruction's completion sync has
// arrived, in either order.
class IseqElmt final : public InstructionElmt
{
public:
    IseqElmt();
    void totabReply(CosyList& list, TotabSignal& reply) override;
    void syncAvailable(bool available, int32_t sync) override;

private:
    bool waitsForSync() const override { return true; }
    void prepareSync(CosyList& list) override;
};

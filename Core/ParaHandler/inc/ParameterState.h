#pragma once

#include <cstdint>
#include <string>

class BasicHomeParameter;
class SigBase;
class TotabSignal;

// A job: the record that follows one operation on parameters that needs answers from their owners
// (verifying a value, distributing, popping, restoring factory defaults). Each signal a parameter
// sends for the job counts one reply; each answer counts one off. When the last answer is in, the job
// returns the signal that started it (its message) to its sender, once. Used on the parameter
// handler's thread only.
class ParameterState
{
public:
    static constexpr int32_t KIND_VERIFY = 1;
    static constexpr int32_t KIND_POP = 2;
    static constexpr int32_t KIND_DISTRIBUTE = 3;
    static constexpr int32_t KIND_DISTRIBUTE_FIRST = 4;
    static constexpr int32_t KIND_DEFAULT = 5;

    virtual ~ParameterState();
    ParameterState(const ParameterState&) = delete;
    ParameterState& operator=(const ParameterState&) = delete;

    // The answer of an owner for parameter; the job takes the reply.
    virtual void onReply(BasicHomeParameter& parameter, SigBase* reply) = 0;
    // Completes a job that waits for no answer (all its parameters were skipped) as its last answer
    // would; true when the job is done.
    virtual bool finishIfDone();

    bool isKind(int32_t value) const { return kind == value; }
    // "Name, reply count=n, message=0x%08x".
    std::string describe() const;

    void addReply() { ++replyCount; }
    // Counts one answer off (never below 0); whether none is expected any more.
    bool countDown();
    bool isDone() const { return replyCount == 0; }

    void setInAnalysis(bool value) { inAnalysis = value; }
    bool isInAnalysis() const { return inAnalysis; }
    void setCuId(int32_t value) { cuId = value; }
    int32_t getCuId() const { return cuId; }

    // Reports a change of a parameter of modify kind 202 or 201 made by controller cuId.
    static void notifyModify(int32_t cuId, int32_t modifyKind);

protected:
    ParameterState(int32_t kind, const char* name, SigBase* message);
    // Returns the message to its sender, once.
    void returnMessage();
    SigBase* getMessage() const { return message; }
    TotabSignal* getInstruction() const;
    void setReplyCount(int32_t value) { replyCount = value; }

private:
    int32_t replyCount = 0;
    int32_t kind;
    const char* name;
    SigBase* message;
    bool inAnalysis = false;
    int32_t cuId = 0;
};

// A new value on its way through the owner's verification.
class VerifyState : public ParameterState
{
public:
    explicit VerifyState(TotabSignal* command);
    void onReply(BasicHomeParameter& parameter, SigBase* reply) override;

private:
    int32_t savedSender;
};

// A pop of values or of a context; its message is the instruction or PopSignal that asked for it.
class PopState : public ParameterState
{
public:
    explicit PopState(SigBase* message);
    void onReply(BasicHomeParameter& parameter, SigBase* reply) override;
};

// A distribution of values to their owners; trigger 49 when it is complete.
class DistributeState : public ParameterState
{
public:
    explicit DistributeState(TotabSignal* command);
    void onReply(BasicHomeParameter& parameter, SigBase* reply) override;
    bool finishIfDone() override;

protected:
    DistributeState(TotabSignal* command, int32_t kind, const char* name);
    virtual void complete();
};

// The first distribution after start: trigger 50 after its 49.
class DistributeFirstState : public DistributeState
{
public:
    explicit DistributeFirstState(TotabSignal* command);

protected:
    void complete() override;
};

// A reset to factory defaults: trigger 51 when the command that asked for it is answered.
class DefaultState : public ParameterState
{
public:
    // modifyKind: the kind of the parameters reset, reported once the job is complete.
    DefaultState(TotabSignal* command, int32_t cuId, int32_t modifyKind);
    void onReply(BasicHomeParameter& parameter, SigBase* reply) override;
    bool finishIfDone() override;

private:
    void complete();
    int32_t modifyKind;
};

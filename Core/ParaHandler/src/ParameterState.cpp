/*
 * Tracks a parameter job from its command to the answer: a state holds the message that started
 * the job, counts the replies outstanding, and returns the message to its sender when they are in.
 * Each kind of job handles a reply in onReply, which passes the home value on to the time table
 * and, by kind, sends triggers or reports the change to the modify-info agent. finishIfDone covers
 * a job that has no replies left to wait for.
 */
#include "ParameterState.h"

#include "BasicHomeParameter.h"
#include "EventController.h"
#include "ModifyInfoEventAgent.h"
#include "TotabSignal.h"

#include <cstdio>

namespace
{
constexpr int32_t TRIGGER_DISTRIBUTION_DONE = 49;
constexpr int32_t TRIGGER_FIRST_DISTRIBUTION_DONE = 50;
constexpr int32_t TRIGGER_DEFAULTS_DONE = 51;
constexpr int32_t MODIFY_HOME = 202;
constexpr int32_t MODIFY_SYSTEM = 201;
}  // namespace

ParameterState::ParameterState(int32_t kind, const char* name, SigBase* message)
    : kind(kind), name(name), message(message)
{
}

ParameterState::~ParameterState() = default;

bool ParameterState::finishIfDone()
{
    if (!isDone())
        return false;
    returnMessage();
    return true;
}

std::string ParameterState::describe() const
{
    char text[96];
    // The pointer is cut to its low 32 bits, and it shows as 0 once the message went back;
    // snprintf cuts a text longer than the buffer.
    std::snprintf(text, sizeof text, "%s, reply count=%d, message=0x%08x", name, static_cast<int>(replyCount),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(message)));
    return text;
}

// The count stops at zero; with 2 outstanding the first reply gives false, the second true.
bool ParameterState::countDown()
{
    if (replyCount > 0)
        --replyCount;
    return replyCount == 0;
}

void ParameterState::returnMessage()
{
    if (message == nullptr)
        return;
    SigBase* answer = message;
    // Cleared before the signal leaves, so a second call finds null and does not return it twice.
    message = nullptr;
    answer->ReturnToSender();
}

TotabSignal* ParameterState::getInstruction() const
{
    return signalCast<TotabSignal>(message);
}

void ParameterState::notifyModify(int32_t cuId, int32_t modifyKind)
{
    ModifyInfoEventAgent* agent = ModifyInfoEventAgent::findAgent();
    if (agent == nullptr)
        return;
    if (modifyKind == MODIFY_HOME)
        agent->reportChange(ModifyInfoEventAgent::HOME_PARAMETERS, cuId);
    else if (modifyKind == MODIFY_SYSTEM)
        agent->reportChange(ModifyInfoEventAgent::SYSTEM_PARAMETERS, cuId);
}

VerifyState::VerifyState(TotabSignal* command)
    : ParameterState(KIND_VERIFY, "Verify", command), savedSender(command->getSender())
{
}

void VerifyState::onReply(BasicHomeParameter& parameter, SigBase* reply)
{
    auto* command = static_cast<TotabSignal*>(reply);
    parameter.applyValue(command);
    parameter.verificationReturned();
    parameter.sendHomeToTimeTable(command);
    // Only reply code 0 is reported, and a home change made by analysis is not. This reads the
    // command, so it comes before returnMessage gives it away.
    if (command->getReplyCode() == 0 &&
        !(parameter.getModifyKind() == MODIFY_HOME && command->isFromAnalysis()))
        notifyModify(command->getCuId(), parameter.getModifyKind());
    // The sender remembered at construction must be back on the command before the answer leaves.
    command->setSender(savedSender);
    savedSender = -1;
    setReplyCount(0);
    returnMessage();
}

PopState::PopState(SigBase* message) : ParameterState(KIND_POP, "Pop", message) {}

void PopState::onReply(BasicHomeParameter& parameter, SigBase* reply)
{
    parameter.sendHomeToTimeTable(signalCast<TotabSignal>(reply));
    reply->free();
    if (countDown())
    {
        returnMessage();
        if (!(parameter.getModifyKind() == MODIFY_HOME && isInAnalysis()))
            notifyModify(getCuId(), parameter.getModifyKind());
    }
}

DistributeState::DistributeState(TotabSignal* command) : DistributeState(command, KIND_DISTRIBUTE, "Distribute") {}

DistributeState::DistributeState(TotabSignal* command, int32_t kind, const char* name)
    : ParameterState(kind, name, command)
{
}

void DistributeState::onReply(BasicHomeParameter& parameter, SigBase* reply)
{
    // Done before the count-down, since complete returns the message and getMessage gives null
    // afterwards.
    parameter.sendHomeToTimeTable(signalCast<TotabSignal>(getMessage()));
    reply->free();
    if (countDown())
        complete();
}

bool DistributeState::finishIfDone()
{
    if (!isDone())
        return false;
    complete();
    return true;
}

void DistributeState::complete()
{
    EventController::sendTrigger(TRIGGER_DISTRIBUTION_DONE);
    returnMessage();
}

DistributeFirstState::DistributeFirstState(TotabSignal* command)
    : DistributeState(command, KIND_DISTRIBUTE_FIRST, "Distribute First")
{
}

// The base sends trigger 49 and returns the message first; trigger 50 follows.
void DistributeFirstState::complete()
{
    DistributeState::complete();
    EventController::sendTrigger(TRIGGER_FIRST_DISTRIBUTION_DONE);
}

DefaultState::DefaultState(TotabSignal* command, int32_t cuId, int32_t modifyKind)
    : ParameterState(KIND_DEFAULT, "Default", command), modifyKind(modifyKind)
{
    setCuId(cuId);
}

void DefaultState::onReply(BasicHomeParameter& parameter, SigBase* reply)
{
    parameter.sendHomeToTimeTable(signalCast<TotabSignal>(getMessage()));
    reply->free();
    if (countDown())
        complete();
}

bool DefaultState::finishIfDone()
{
    if (!isDone())
        return false;
    complete();
    return true;
}

void DefaultState::complete()
{
    // Without a message there is nothing to return and no trigger is sent, but the change is still
    // reported.
    if (getMessage() != nullptr)
    {
        returnMessage();
        EventController::sendTrigger(TRIGGER_DEFAULTS_DONE);
    }
    notifyModify(getCuId(), modifyKind);
}

// The instrument commands and parameter values of the GPIO lines and contacts.
#include "GPIOHandler.h"

#include "FixedPoint.h"
#include "GPIOCommandTable.h"
#include "GPIOParameterTable.h"
#include "GpioInputPin.h"
#include "GpioOutputPin.h"
#include "RemoteServiceAccess.h"
#include "TotabSignal.h"

#include <unordered_map>

namespace
{
enum class Action
{
    STOP,
    WAIT,
    REMAINING,
    EVENTS,
    EVENTS_QUERY,
    LEVEL_QUERY,
    OUTPUT,
    OUTPUT_ACTUAL,
    PULSE,
    METHOD,
    RUN_PULSE,
    LOCK_QUERY,
    CONTACT,
    CONTACT_ACTUAL,
    CONTACT_METHOD,
    CONTACT_NAME,
    CONTACT_PULSE,
};

struct Target
{
    Action action;
    int32_t index;
    uint32_t kind;
};

// Hundredths of a minute in milliseconds.
constexpr int64_t MS_PER_HUNDREDTH_MINUTE = 600;
constexpr int32_t MINUTE_DECIMALS = 2;
constexpr int32_t MS_DECIMALS = 3;
constexpr int64_t NO_REMAINING = -100;

std::unordered_map<int32_t, Target> buildTargets()
{
    using C = GPIOCommandTable;
    using P = GPIOParameterTable;
    std::unordered_map<int32_t, Target> targets;
    for (int32_t line = 0; line < GPIOHandler::LINES; ++line)
    {
        for (uint32_t kind = 0; kind < GpioInputPin::WAIT_KINDS; ++kind)
        {
            targets[C::stopToken(kind, line)] = {Action::STOP, line, kind};
            targets[C::waitToken(kind, line)] = {Action::WAIT, line, kind};
            targets[C::remainingToken(kind, line)] = {Action::REMAINING, line, kind};
        }
        targets[C::eventsToken(line)] = {Action::EVENTS, line, 0};
        targets[C::eventsQueryToken(line)] = {Action::EVENTS_QUERY, line, 0};
        targets[C::levelQueryToken(line)] = {Action::LEVEL_QUERY, line, 0};
        targets[C::pulseToken(line)] = {Action::PULSE, line, 0};
        targets[P::outputSetToken(line)] = {Action::OUTPUT, line, 0};
        targets[P::outputActualToken(line)] = {Action::OUTPUT_ACTUAL, line, 0};
        targets[P::methodToken(line)] = {Action::METHOD, line, 0};
    }
    for (int32_t contact = 0; contact < GPIOHandler::CONTACTS; ++contact)
    {
        targets[P::contactSetToken(contact)] = {Action::CONTACT, contact, 0};
        targets[P::contactActualToken(contact)] = {Action::CONTACT_ACTUAL, contact, 0};
        targets[P::contactMethodToken(contact)] = {Action::CONTACT_METHOD, contact, 0};
        targets[P::contactNameToken(contact)] = {Action::CONTACT_NAME, contact, 0};
        targets[C::contactPulseToken(contact)] = {Action::CONTACT_PULSE, contact, 0};
    }
    targets[P::runPulseToken()] = {Action::RUN_PULSE, 0, 0};
    targets[C::lockQueryToken()] = {Action::LOCK_QUERY, 0, 0};
    return targets;
}

const Target* find(int32_t token)
{
    static const std::unordered_map<int32_t, Target> targets = buildTargets();
    const auto found = targets.find(token);
    return found == targets.end() ? nullptr : &found->second;
}
}  // namespace

bool GPIOHandler::handleTotabSignal(TotabSignal*& command)
{
    if (inputs.empty() || !execute(command))
        return false;
    // A refused command is not acknowledged.
    if (command != nullptr)
        command->setAck(command->getReplyCode() == 0 ? 1 : 0);
    return true;
}

bool GPIOHandler::execute(TotabSignal*& command)
{
    const Target* target = find(command->getToken());
    if (target == nullptr)
        return false;
    GpioInputPin* line = input(target->index);
    GpioOutputPin* out = output(FIRST_OUTPUT + target->index);
    GpioOutputPin* contact = output(FIRST_CONTACT + target->index);
    const bool contactAction = target->action >= Action::CONTACT;
    if (contactAction && contact == nullptr)
        return false;
    switch (target->action)
    {
    case Action::STOP:
        if (!aborting)
            line->stopWaits(target->kind);
        break;
    case Action::WAIT:
        if (!aborting)
            line->addWait(target->kind, command->takeSyncSignalIfAny(),
                          command->getFixedPoint(0, 0).getRaw64At(MINUTE_DECIMALS) * MS_PER_HUNDREDTH_MINUTE);
        break;
    case Action::REMAINING:
    {
        const int64_t remaining = line->shortestRemaining(target->kind);
        (void)command->setFixedPoint(
            FixedPoint::fromRaw64(remaining < 1 ? NO_REMAINING : remaining / MS_PER_HUNDREDTH_MINUTE, MINUTE_DECIMALS), 0,
            0);
        break;
    }
    case Action::EVENTS:
        line->setEvents(command->getInt(0, 0) != 0);
        break;
    case Action::EVENTS_QUERY:
        (void)command->setInt(line->events() ? 1 : 0, 0, 0);
        break;
    case Action::LEVEL_QUERY:
        // The line answers once it knows its level.
        line->queryLevel(command);
        command = nullptr;
        break;
    case Action::OUTPUT:
        out->setLevel(command->getInt(0, 0) != 0);
        break;
    case Action::OUTPUT_ACTUAL:
        (void)command->setInt(out->currentLevel() ? 1 : 0, 0, 0);
        break;
    case Action::PULSE:
        out->pulse(command->getInt(0, 0) != 0,
                   static_cast<uint32_t>(command->getFixedPoint(1, 0).getRaw64At(MS_DECIMALS)),
                   command->takeSyncSignalIfAny());
        break;
    case Action::METHOD:
        out->setMethod(command->getInt(0, 0) != 0);
        line->setMethod(command->getInt(0, 0) != 0);
        break;
    case Action::RUN_PULSE:
        if (!setRunPulse(command->getInt(0, 0), command->getInt(1, 0),
                         static_cast<uint32_t>(command->getFixedPoint(2, 0).getRaw64At(MS_DECIMALS))))
            command->setReplyCode(REPLY_BAD_ARGUMENT);
        break;
    case Action::LOCK_QUERY:
        (void)command->setStr(access->clientNames().c_str(), 0, 0);
        break;
    case Action::CONTACT:
        if (command->getInt(0, 0) != -1)
            contact->setLevel(command->getInt(0, 0) != 0);
        break;
    case Action::CONTACT_ACTUAL:
        (void)command->setInt(contact->currentLevel() ? 1 : 0, 0, 0);
        break;
    case Action::CONTACT_METHOD:
        contact->setMethod(command->getInt(0, 0) != 0);
        break;
    case Action::CONTACT_NAME:
        break;
    case Action::CONTACT_PULSE:
        contact->pulse(true, static_cast<uint32_t>(command->getFixedPoint(0, 0).getRaw64At(MS_DECIMALS)),
                       command->takeSyncSignalIfAny());
        break;
    }
    return true;
}

#include "CanSlaveValveSignal.h"

#include "Assertion.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(CanSlaveValveSignal, SigBase, SignalType::KIND_SIGNAL, "CanSlaveValveSignal")

CanSlaveValveSignal::CanSlaveValveSignal() = default;

CanSlaveValveSignal::CanSlaveValveSignal(int32_t type) : type(type) {}

CanSlaveValveSignal::~CanSlaveValveSignal() = default;

void CanSlaveValveSignal::expect(int32_t first, int32_t second) const
{
    if (type != first && type != second)
        PANIC("unexpected type");
}

void CanSlaveValveSignal::setReply(bool value)
{
    expect(TYPE_LOCK, TYPE_UNLOCK);
    reply = value;
}

bool CanSlaveValveSignal::getReply() const
{
    expect(TYPE_LOCK, TYPE_UNLOCK);
    return reply;
}

void CanSlaveValveSignal::setCommand(int32_t code, int32_t parameter)
{
    expect(TYPE_COMMAND, TYPE_COMMAND);
    command = code;
    commandParameter = parameter;
}

void CanSlaveValveSignal::getCommand(int32_t& code, int32_t& parameter) const
{
    expect(TYPE_COMMAND, TYPE_COMMAND);
    code = command;
    parameter = commandParameter;
}

void CanSlaveValveSignal::setEvent(int32_t code, int32_t parameter)
{
    expect(TYPE_EVENT, TYPE_EVENT);
    event = code;
    eventParameter = parameter;
}

void CanSlaveValveSignal::getEvent(int32_t& code, int32_t& parameter) const
{
    expect(TYPE_EVENT, TYPE_EVENT);
    code = event;
    parameter = eventParameter;
}

void CanSlaveValveSignal::setLockerName(const std::string& name)
{
    expect(TYPE_LOCK, TYPE_LOCK);
    lockerName = name;
}

std::string CanSlaveValveSignal::getLockerName() const
{
    expect(TYPE_LOCK, TYPE_LOCK);
    return lockerName;
}

/*
 * Requests that a clock manager takes. The base carries clock id and time, and ActionClockSignal
 * adds what AT, PER and WCLK need. A sender fills them through the constructors; a WCLK request
 * later comes back to it with result and error written in by answer.
 */
#include "ClockSignals.h"

#include "Action.h"
#include "SignalType.h"

#include <sstream>

namespace
{
template <class T>
TypedObject* make()
{
    return new T();
}
}  // namespace

TYPED_OBJECT_DEFINE(ClockSignal, SigBase, SignalType::KIND_SIGNAL, "ClockSignal", &make<ClockSignal>)
TYPED_OBJECT_DEFINE(ActionClockSignal, ClockSignal, SignalType::KIND_SIGNAL, "ActionClockSignal",
                    &make<ActionClockSignal>)
TYPED_OBJECT_DEFINE(GetClockSignal, ClockSignal, SignalType::KIND_SIGNAL, "GetClockSignal", &make<GetClockSignal>)
TYPED_OBJECT_DEFINE(SetClockSignal, ClockSignal, SignalType::KIND_SIGNAL, "SetClockSignal", &make<SetClockSignal>)
TYPED_OBJECT_DEFINE(StartClockSignal, ClockSignal, SignalType::KIND_SIGNAL, "StartClockSignal",
                    &make<StartClockSignal>)
TYPED_OBJECT_DEFINE(StopClockSignal, ClockSignal, SignalType::KIND_SIGNAL, "StopClockSignal", &make<StopClockSignal>)

ClockSignal::ClockSignal() = default;
// Id first, then time: both are int32_t, so swapped arguments would compile unnoticed.
ClockSignal::ClockSignal(int32_t clockId, int32_t time) : time(time), clockId(clockId) {}
ClockSignal::~ClockSignal() = default;

ActionClockSignal::ActionClockSignal() = default;
ActionClockSignal::ActionClockSignal(int32_t kind, int32_t clockId, int32_t time, bool absolute, int32_t sync,
                                     int32_t anaStamp)
    : ClockSignal(clockId, time)
{
    action = kind;
    this->absolute = absolute;
    this->sync = sync;
    this->anaStamp = anaStamp;
}
ActionClockSignal::~ActionClockSignal() = default;

// A kind that is neither WCLK nor PER is shown as AT, so the text alone does not prove the action.
std::string ActionClockSignal::text() const
{
    std::ostringstream out;
    out << (action == Cosy::Action::WCLK ? "WCLK" : action == Cosy::Action::PER ? "PER" : "AT") << " action for clock[" << clockId
        << "] -> sync=" << sync << ", anaStamp=" << anaStamp << ", time=" << time;
    return out.str();
}

// Has to be the holder's last use of the signal: ReturnToSender gives it away, which is why result
// and error are set before.
void ActionClockSignal::answer(int32_t reached, int32_t code)
{
    result = reached;
    error = code;
    ReturnToSender();
}

GetClockSignal::~GetClockSignal() = default;
SetClockSignal::~SetClockSignal() = default;
StartClockSignal::~StartClockSignal() = default;
StopClockSignal::~StopClockSignal() = default;

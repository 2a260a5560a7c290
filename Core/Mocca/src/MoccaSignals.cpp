/*
 * Registers six signal types with the typed-object system and defines their constructors and
 * destructors. Each registration names the type, its base SigBase and a factory, so that an object
 * can be created from the registration alone. The signals only carry data, and how they are
 * handled is decided by the processes that receive them.
 */
#include "MoccaSignals.h"

#include "SignalType.h"

namespace
{
// Creates T without arguments, so each type registered with it must be constructible that way, if
// need be through default arguments.
template <class T>
TypedObject* make()
{
    return new T();
}
}  // namespace

TYPED_OBJECT_DEFINE(CreateAnalysisStampSignal, SigBase, SignalType::KIND_SIGNAL, "CreateAnalysisStampSignal",
                    &make<CreateAnalysisStampSignal>)
TYPED_OBJECT_DEFINE(SetAnalysisStampSignal, SigBase, SignalType::KIND_SIGNAL, "SetAnalysisStampSignal",
                    &make<SetAnalysisStampSignal>)
TYPED_OBJECT_DEFINE(ClearAnalysisStampSignal, SigBase, SignalType::KIND_SIGNAL, "ClearAnalysisStampSignal",
                    &make<ClearAnalysisStampSignal>)
TYPED_OBJECT_DEFINE(RemoteStartSignal, SigBase, SignalType::KIND_SIGNAL, "RemoteStartSignal",
                    &make<RemoteStartSignal>)
TYPED_OBJECT_DEFINE(ClockASPSignal, SigBase, SignalType::KIND_SIGNAL, "ClockASPSignal", &make<ClockASPSignal>)
TYPED_OBJECT_DEFINE(MoccaAbortSignal, SigBase, SignalType::KIND_SIGNAL, "MoccaAbortSignal",
                    &make<MoccaAbortSignal>)

CreateAnalysisStampSignal::CreateAnalysisStampSignal() = default;
CreateAnalysisStampSignal::~CreateAnalysisStampSignal() = default;

// Fills in the answer in the signal itself, replacing both values together so that stamp and time
// belong to each other.
void CreateAnalysisStampSignal::setAnswer(uint16_t newStamp, uint32_t seconds)
{
    stamp = newStamp;
    time = seconds;
}

SetAnalysisStampSignal::SetAnalysisStampSignal() = default;
// Flags arrive as bool and are stored as 1 or 0, here and in the signals below.
SetAnalysisStampSignal::SetAnalysisStampSignal(uint16_t stamp, uint32_t time, bool quiet)
    : stamp(stamp), time(time), quiet(quiet ? 1 : 0)
{
}
SetAnalysisStampSignal::~SetAnalysisStampSignal() = default;

// The factory calls this without an argument, so the declaration has to keep a default for the
// reason.
ClearAnalysisStampSignal::ClearAnalysisStampSignal(uint16_t reason) : reason(reason) {}
ClearAnalysisStampSignal::~ClearAnalysisStampSignal() = default;

RemoteStartSignal::RemoteStartSignal() = default;
RemoteStartSignal::~RemoteStartSignal() = default;

ClockASPSignal::ClockASPSignal() = default;
ClockASPSignal::ClockASPSignal(bool start, int32_t kind) : start(start ? 1 : 0), kind(kind) {}
ClockASPSignal::~ClockASPSignal() = default;

MoccaAbortSignal::MoccaAbortSignal(bool aborting) : aborting(aborting ? 1 : 0) {}
MoccaAbortSignal::~MoccaAbortSignal() = default;

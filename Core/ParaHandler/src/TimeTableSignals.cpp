#include "TimeTableSignals.h"

#include "SignalType.h"
#include "TotabSignal.h"

TYPED_OBJECT_DEFINE(DefineMaxTTEntriesSig, SigBase, SignalType::KIND_SIGNAL, "DefineMaxTTEntriesSig")
TYPED_OBJECT_DEFINE(InsertPointInTimeSig, SigContainer, SignalType::KIND_SIGNAL, "InsertPointInTimeSig")
TYPED_OBJECT_DEFINE(InsertNewHomeValueSig, SigContainer, SignalType::KIND_SIGNAL, "InsertNewHomeValueSig")
TYPED_OBJECT_DEFINE(KillTimeTable, SigBase, SignalType::KIND_SIGNAL, "KillTimeTable")
TYPED_OBJECT_DEFINE(EnableChronologySig, SigBase, SignalType::KIND_SIGNAL, "EnableChronologySig")
TYPED_OBJECT_DEFINE(QueryChronologySizeSig, SigBase, SignalType::KIND_SIGNAL, "QueryChronologySizeSig")
TYPED_OBJECT_DEFINE(LoadTTLineNVSignal, UncompressTotabSignal, SignalType::KIND_SIGNAL, "LoadTTLineNVSignal")

InsertPointInTimeSig::InsertPointInTimeSig() = default;

InsertPointInTimeSig::InsertPointInTimeSig(TotabSignal* command, TotabSignal* home, bool distributeAtRunEnd)
    : command(command), commandOnly(0), distributeAtRunEnd(distributeAtRunEnd ? 1 : 0)
{
    InsertSignal(home);
}

InsertPointInTimeSig::InsertPointInTimeSig(TotabSignal* command) : command(command) {}

InsertPointInTimeSig::~InsertPointInTimeSig()
{
    if (command != nullptr)
        command->free();
}

void InsertPointInTimeSig::setOwner(int32_t newOwner, int32_t queuePid)
{
    if (command != nullptr)
        command->setOwner(newOwner, queuePid);
    SigContainer::setOwner(newOwner, queuePid);
}

TotabSignal* InsertPointInTimeSig::takeCommand()
{
    TotabSignal* taken = command;
    command = nullptr;
    return taken;
}

TotabSignal* InsertPointInTimeSig::getHome() const { return signalCast<TotabSignal>(getSignal()); }

InsertNewHomeValueSig::InsertNewHomeValueSig() = default;

InsertNewHomeValueSig::InsertNewHomeValueSig(TotabSignal* home, bool distributeAtRunEnd)
    : distributeAtRunEnd(distributeAtRunEnd ? 1 : 0)
{
    InsertSignal(home);
}

InsertNewHomeValueSig::~InsertNewHomeValueSig() = default;

TotabSignal* InsertNewHomeValueSig::takeHome() { return signalCast<TotabSignal>(takeSignal()); }

LoadTTLineNVSignal::LoadTTLineNVSignal(const std::string& bytes, bool fromAtForm, uint32_t time, int32_t blockHandle)
    : UncompressTotabSignal(bytes), fromAtForm(fromAtForm ? 1 : 0), time(time), blockHandle(blockHandle)
{
}

LoadTTLineNVSignal::~LoadTTLineNVSignal() = default;

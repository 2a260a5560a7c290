/*
 * Builds the tray lock request and its text form; lock is the constructor's first argument but
 * comes last in the text.
 */
#include "FractionLockTraySig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionLockTraySig, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL, "FractionLockTraySig")

FractionLockTraySig::FractionLockTraySig(int32_t lock, int32_t tray, int32_t rack, int32_t unit, FractionTrigger* trigger, double runTime)
    : FractionCollectionHWIFSig(FractionCollectionHWIFSig::LOCK_TRAY_SIG, trigger, runTime), tray(tray), rack(rack), unit(unit), lock(lock)
{
}

FractionLockTraySig::~FractionLockTraySig() = default;

std::string FractionLockTraySig::toString() const
{
    // A request that has no answer yet also reads OK, because a new signal's reply is 0, which
    // equals REPLY_DONE.
    return FractionCollectionHWIFSig::toString() + "\n    FractionLockTraySig: tray " + std::to_string(tray) + ", rack " +
           std::to_string(rack) + ", unit " + std::to_string(unit) + " --> lock " + std::to_string(lock) +
           (getReply() == REPLY_DONE ? " OK" : " failed");
}

/*
 * Builds one signal type in two forms that messageType tells apart: the announcement of a process
 * id, and a tray position with its fill volume.
 */
#include "FractionConfigFeedBack.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionConfigFeedBack, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL, "FractionConfigFeedBack")

FractionConfigFeedBack::FractionConfigFeedBack(int32_t pid)
    : FractionCollectionHWIFSig(FC_CONFIGFEEDBACK_SIG), messageType(ANNOUNCE_PID), pid(pid)
{
}

// No process is announced in this form, so pid gets -1.
FractionConfigFeedBack::FractionConfigFeedBack(int32_t messageType, int32_t tray, int32_t rack, int32_t unit,
                                               int32_t row, int32_t col, double fillVolume)
    : FractionCollectionHWIFSig(FC_CONFIGFEEDBACK_SIG), messageType(messageType), pid(-1), tray(tray), rack(rack),
      unit(unit), row(row), col(col), fillVolume(fillVolume)
{
}

FractionConfigFeedBack::~FractionConfigFeedBack() = default;

/*
 * Carries one trace line, optionally with a copy of an action, to the trace process. The text is
 * built up by appending, and the call made with send set hands the object over, so it must be on
 * the heap and not be touched afterwards.
 */
#include "OpSeqTraceSig.h"

#include "OSUtilSignal.h"
#include "OpSeqAction.h"
#include "OpSeqTraceProcess.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpSeqTraceSig, SigContainer, SignalType::KIND_SIGNAL, "OpSeqTraceSig")

OpSeqTraceSig::OpSeqTraceSig(int32_t level, const std::string& text, bool send)
    : level(level), text(text.substr(0, MAX_TEXT))
{
    sendIf(send);
}

OpSeqTraceSig::~OpSeqTraceSig() = default;

void OpSeqTraceSig::attachAction(OpSeqAction* action, bool send)
{
    // The first action stays: a second call adds nothing but can still send.
    if (getSignal() == nullptr)
        if (SigBase* copy = action->clone())
            InsertSignal(copy);
    sendIf(send);
}

void OpSeqTraceSig::appendText(const std::string& more, bool send)
{
    // Cuts the joined text, so whatever goes beyond MAX_TEXT is lost silently.
    text = (text + more).substr(0, MAX_TEXT);
    sendIf(send);
}

void OpSeqTraceSig::appendNumber(int32_t value, bool send)
{
    appendText(std::to_string(value), send);
}

void OpSeqTraceSig::sendIf(bool send)
{
    if (send)
        OSUtil::Send(this, OpSeqTraceProcess::instance()->GetPid());
}

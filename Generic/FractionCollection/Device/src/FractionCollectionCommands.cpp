#include "FractionCollectionCommands.h"

#include "ParameterRegistrationSignals.h"
#include "TimePatternSig.h"
#include "TotabSignal.h"

FractionCollectionCommands::FractionCollectionCommands(DeviceFractionCollection&) {}

void FractionCollectionCommands::handleTotab(TotabSignal* command)
{
    command->setReplyCode(REPLY_NOT_HANDLED);
}

void FractionCollectionCommands::handleTTSig(TimePatternSig* pattern)
{
    pattern->setReplyCode(REPLY_NOT_HANDLED);
}

void FractionCollectionCommands::handleVerify(VerifySig* verification)
{
    verification->getExamined()->setReplyCode(REPLY_NOT_HANDLED);
}

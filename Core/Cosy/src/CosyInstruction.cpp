/*
 * Wraps the initiating signal of an instruction with a count and a kind, and gives that signal
 * back when the instruction is destroyed. The command methods work only for a TotabSignal and
 * otherwise fall back to false, 0 or no action.
 */
#include "CosyInstruction.h"

#include "AbortSignal.h"
#include "SigBase.h"
#include "TotabSignal.h"

#include <sstream>

CosyInstruction::CosyInstruction(SigBase* initiator, int32_t count, int32_t kind)
    : initiator(initiator), count(count), kind(kind)
{
}

// Destruction is what answers the initiator, so a reply code must be set with setReply() before.
CosyInstruction::~CosyInstruction()
{
    if (initiator == nullptr)
        return;
    // Abort phase signals belong to the abort group: they are finalised, never returned or deleted.
    if (signalCast<AbortBegin>(initiator) != nullptr || signalCast<AbortEnd>(initiator) != nullptr)
        static_cast<AbortSignal*>(initiator)->Finalize();
    else
        initiator->ReturnToSender();
}

bool CosyInstruction::isFromCommandUnit() const
{
    const auto* command = signalCast<TotabSignal>(initiator);
    return command != nullptr && command->isFromCommandUnit();
}

int32_t CosyInstruction::getCuId() const
{
    const auto* command = signalCast<TotabSignal>(initiator);
    return command != nullptr ? command->getCuId() : 0;
}

void CosyInstruction::setReply(int32_t code)
{
    if (auto* command = signalCast<TotabSignal>(initiator))
    {
        command->setReplyCode(code);
        // Code 0 acknowledges with 1; any other code, such as 5, with 0.
        command->setAck(code == 0 ? 1 : 0);
    }
}

std::string CosyInstruction::dump() const
{
    std::ostringstream text;
    text << "CosyInstruction [" << kind << "] count = " << count << " initiator sig = 0x" << std::hex
         << reinterpret_cast<uintptr_t>(initiator) << " and PID = 0x"
         << (initiator != nullptr ? initiator->getSender() : 0);
    return text.str();
}

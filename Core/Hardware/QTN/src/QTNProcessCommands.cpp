// The commands of the line process: the line commands, the parameters and the six line waits.
#include "QTNCommandTable.h"
#include "QTNProcess.h"

#include "EventController.h"
#include "FixedPoint.h"
#include "LibraryForm.h"
#include "QTNDriver.h"
#include "QTNLine.h"
#include "QTNPulse.h"
#include "QTNSignals.h"
#include "QTNWaits.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "WaitFProcess.h"

namespace
{
// Base of the numbering that PEAK_CONFIG uses: each peak number owns two neighbouring syncs,
// counted up from here.
constexpr int32_t PEAK_FIRST_SYNC = 43000;
constexpr int32_t PULSE_LENGTH_DECIMALS = 2;

bool isPulsePin(int32_t pin)
{
    return pin == 2 || pin == 3 || pin == 8 || pin == 9;
}

bool isStaticPin(int32_t pin)
{
    return pin == 7 || pin == 4;
}
}  // namespace

// The token range picks the handler: tokens of the wait block go to waitCommand, the rest to
// lineCommand. Either way the command goes back to its sender exactly once, here, so the handlers
// must not return it themselves.
void QTNProcess::handleCommand(TotabSignal* command)
{
    const int32_t token = command->getToken() - COMMAND_TOKEN_OFFSET;
    bool handled = token >= QTNWaits::FIRST_TOKEN &&
                           token < QTNWaits::FIRST_TOKEN + WAIT_COUNT * QTNWaits::TOKENS_PER_WAIT
                       ? waitCommand(token, *command)
                       : lineCommand(token, *command);
    // The handlers set acknowledge 1 themselves when they succeed, so just the refusal is written
    // here.
    if (!handled)
        command->setAck(0);
    command->ReturnToSender();
}

bool QTNProcess::lineCommand(int32_t token, TotabSignal& command)
{
    using namespace QTNCommandTable;
    switch (token)
    {
    case PULSE:
    {
        const int32_t pin = command.getInt(0, 0);
        const auto length = static_cast<uint16_t>(command.getInt(1, 0));
        // A length the block's driver starts no pulse with is refused: nothing would ever end it.
        if (!isPulsePin(pin) || !QTNDriver::pulseStartsCurrent(length))
        {
            command.setReplyCode(REPLY_BAD_ARGUMENT);
            return false;
        }
        // The pin's handler takes over the new signal. QTNPulse ignores the form and reads the
        // length.
        pinByNumber(pin)->onInstruction(new QTNInstructionSignal(QTNInstructionSignal::PULSE, length));
        break;
    }
    case LINE:
    {
        const int32_t pin = command.getInt(0, 0);
        if (!isStaticPin(pin))
        {
            command.setReplyCode(REPLY_BAD_ARGUMENT);
            return false;
        }
        pinByNumber(pin)->onInstruction(new QTNInstructionSignal(QTNInstructionSignal::LEVEL, command.getInt(1, 0)));
        break;
    }
    case PULSE_LENGTH:
        QTNPin::setPulseLength(static_cast<uint16_t>(command.getFixedPoint(0, 0).getRawAt(PULSE_LENGTH_DECIMALS)));
        break;
    case PEAK_CONFIG:
    {
        // Peak numbers start at 1: number 1 gives the syncs 43000 and 43001, number 3 gives 43004
        // and 43005.
        const int32_t low = PEAK_FIRST_SYNC + 2 * (command.getInt(0, 0) - 1);
        peakDetected->setSyncs(low, low + 1);
        break;
    }
    case PEAK_SEND_SYNC:
        peakDetected->sendSync(command.getInt(0, 0) != 0);
        break;
    case DELAY:
    {
        // The three times travel back in the command's own parameters 0, 1 and 2.
        int32_t start = 0;
        int32_t stop1 = 0;
        int32_t stop2 = 0;
        QTNDriver::getTimes(start, stop1, stop2);
        command.setInt(start, 0, 0);
        command.setInt(stop1, 1, 0);
        command.setInt(stop2, 2, 0);
        break;
    }
    default:
        // An unknown token is refused without a reply code, unlike a bad pin or length.
        return false;
    }
    command.setAck(1);
    return true;
}

bool QTNProcess::waitCommand(int32_t token, TotabSignal& command)
{
    // The quotient is the wait and the remainder the operation: FIRST_TOKEN + TOKENS_PER_WAIT + 1
    // gives index 1 and operation 1, a cancel of the second wait. The range check in handleCommand
    // keeps the index below WAIT_COUNT.
    const int32_t index = (token - QTNWaits::FIRST_TOKEN) / QTNWaits::TOKENS_PER_WAIT;
    WaitFProcess* wait = waits[index].get();
    switch ((token - QTNWaits::FIRST_TOKEN) % QTNWaits::TOKENS_PER_WAIT)
    {
    case 0:
        // During an abort, or without a wait object, nothing starts, yet the command is still
        // acknowledged with 1.
        if (aborting || wait == nullptr)
            break;
        // This trigger has to go out before the wait starts.
        if (index == QTNWaits::WRMR)
            EventController::sendTrigger(QTNWaits::TRIGGER_BEFORE_WRMR);
        wait->start(command.getInt(0, 0), command.takeSyncSignalIfAny());
        break;
    case 1:
        if (wait != nullptr)
            wait->cancel();
        break;
    default:
        // A missing wait reports 0 as its remaining time.
        command.setInt(wait != nullptr ? wait->remainingTime() : 0, 0, 0);
        break;
    }
    command.setAck(1);
    return true;
}

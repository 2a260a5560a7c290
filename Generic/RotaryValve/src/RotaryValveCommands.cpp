// The valve's own commands: positions and paths, the run positions, the path map, the injection and
// load programs with their waits, the switch wait, the service commands and the sync queries.
#include "RotaryValve.h"

#include "CanSlaveAppSig.h"
#include "Cosy.h"
#include "EventController.h"
#include "FixedPoint.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "ParameterRegistrationSignals.h"
#include "ParkadeSignal.h"
#include "RotaryValveMode.h"
#include "RotaryValveTokens.h"
#include "RotaryValveTrace.h"
#include "RotaryValveTriggers.h"
#include "SyncSignal.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
TraceScope& scope = rotaryValveTrace;

constexpr int32_t REPLY_BAD_COUNT = 501;
constexpr int32_t REPLY_OUT_OF_RANGE = 502;
constexpr int32_t REPLY_ANALYSIS_ONLY = 506;
// Not a reply code: handleCommand answers it with a plain refusal and leaves the command's reply
// code as it is.
constexpr int32_t NOT_HANDLED = -1;
constexpr uint8_t SET_POINTS_TO_REGISTER = 6;
constexpr uint32_t TIMER_VINJ = 0;
constexpr uint32_t TIMER_VLOD = 1;
constexpr uint32_t TIMER_WST = 2;

// Rounds to the nearest millisecond, so a product of 289.9999 gives 290 where a bare cast would
// give 289. The argument must not be negative, since the result is unsigned; both callers check
// for a positive time first.
uint32_t toMs(double seconds)
{
    return static_cast<uint32_t>(seconds * 1000.0 + 0.5);
}
}  // namespace

// The single place where a command is acknowledged and returned, so the methods below must neither
// return nor free it. Result 0 acknowledges, NOT_HANDLED refuses without a code, and any other
// value is set as the reply code of a refusal.
void RotaryValve::handleCommand(TotabSignal& command)
{
    const int32_t code = valveCommand(command);
    if (code == NOT_HANDLED)
        command.setAck(0);
    else if (code != 0)
    {
        command.setReplyCode(code);
        command.setAck(0);
    }
    else
        command.setAck(1);
    command.ReturnToSender();
}

void RotaryValve::countSetPoint()
{
    // The count stops at six, so the registration is sent once. POS, COPA and the four run
    // positions count, even when their value is refused afterwards; DPOS does not.
    if (setPointCount >= SET_POINTS_TO_REGISTER)
        return;
    // From the sixth set-point on the drive's messages reach the valve.
    if (++setPointCount == SET_POINTS_TO_REGISTER)
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), canSlaveGroup), canSlaveProxyPid);
}

// With six positions, -6 to 6 are accepted, while 7 gives reply 502 and leaves the target
// unchanged. The comparison is made before narrowing to 8 bits, so that 258 cannot pass as 2. The
// value is only stored; sigHandler uses it at the start or stop of a run or analysis.
int32_t RotaryValve::setRunPosition(TotabSignal& command, int8_t& target)
{
    countSetPoint();
    const int32_t p = command.getInt(0, 0);
    const int32_t n = mode->getPositionCount();
    if (p < -n || p > n)
        return REPLY_OUT_OF_RANGE;
    target = static_cast<int8_t>(p);
    return 0;
}

void RotaryValve::goToPosition(int8_t position, SyncSignal* sync)
{
    // -1 stands for the next position, wrapping after the last: on a six-position valve 5 leads to
    // 6 and 6 leads to 1. Other values, negative ones included, go to the mode unchanged.
    if (position == -1)
    {
        const uint8_t actual = mode->getActualPosition();
        position = static_cast<int8_t>(actual >= mode->getPositionCount() ? 1 : actual + 1);
    }
    (void)mode->receiveHomePos(position, sync);
}

void RotaryValve::sendSyncOf(TotabSignal& command, int32_t number)
{
    // The sync signal is only read for its analysis stamp. A command from the command unit, or one
    // without a sync signal, gives a stamp of 0.
    const SyncSignal* sync = command.getSyncSignal();
    Cosy::sendSync(number, command.isFromCommandUnit() || sync == nullptr ? 0 : sync->getAnalysisStamp());
}

// Returns 0 when the command is done, a reply code when it is refused, or NOT_HANDLED. Tokens are
// compared one by one because they come from a table chosen by the valve index at run time. What
// matches nothing here goes on to programCommand.
int32_t RotaryValve::valveCommand(TotabSignal& command)
{
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(valveIndex);
    const int32_t token = command.getToken();
    if (token == t.posSet || token == t.dpos)
    {
        // DPOS is accepted only from an analysis, whereas POS may come from any sender.
        if (token == t.dpos && !command.isFromAnalysis())
            return REPLY_ANALYSIS_ONLY;
        if (token == t.posSet)
            countSetPoint();
        return mode->receiveHomePos(static_cast<int8_t>(command.getInt(0, 0)), command.takeSyncSignalIfAny());
    }
    if (token == t.actPos)
    {
        (void)command.setInt(mode->getActualPosition(), 0, 0);
        return 0;
    }
    if (token == t.aposSet)
        return setRunPosition(command, analysisStartPosition);
    if (token == t.rposSet)
        return setRunPosition(command, runStartPosition);
    if (token == t.rhpoSet)
        return setRunPosition(command, runStopPosition);
    if (token == t.hposSet)
        return setRunPosition(command, analysisStopPosition);
    if (token == t.copaSet)
    {
        countSetPoint();
        return mode->receiveHomePath(static_cast<uint8_t>(command.getInt(0, 0)), command.takeSyncSignalIfAny());
    }
    if (token == t.actCopa)
    {
        (void)command.setInt(mode->getActualPath(), 0, 0);
        return 0;
    }
    if (token == t.copaUse)
    {
        mode->setPathUsage(command.getInt(0, 0) == 1 ? 1 : 0);
        return 0;
    }
    if (token == t.copaUseQuery)
    {
        (void)command.setInt(mode->getPathUsage() != 0 ? 1 : 0, 0, 0);
        return 0;
    }
    if (token == t.copaMap)
    {
        // A missing text is treated as an empty one, since a std::string must not be built from a
        // null pointer.
        const char* text = command.getStr(0, 0);
        return setPathMapText(text != nullptr ? text : "");
    }
    if (token == t.copaMapQuery)
    {
        (void)command.setStr(pathMapText.c_str(), 0, 0);
        return 0;
    }
    if (token == t.tildePos)
        return mode->receiveTildeCommand(static_cast<int16_t>(command.getInt(0, 0)));
    if (token == t.plfsSet)
    {
        // The mode writes its verdict into the command itself. It is translated into this method's
        // result here, because handleCommand sets the acknowledge again: a refusal becomes
        // NOT_HANDLED, so a reply code that the mode may have set is not overwritten.
        mode->receivePressureForPosition(command);
        return command.getAck() != 0 ? 0 : NOT_HANDLED;
    }
    for (int32_t n = 1; n <= 16; ++n)
    {
        if (token == RotaryValveTokens::plfpSet(valveIndex, n))
        {
            mode->receivePressureForPosition(command);
            return command.getAck() != 0 ? 0 : NOT_HANDLED;
        }
    }
    if (token == t.drvi)
    {
        sendDrive(CMD_DRIVE_RESET, new uint8_t[1]{static_cast<uint8_t>(command.getInt(0, 0))}, 1);
        return 0;
    }
    if (token == t.swer)
    {
        forcedError = true;
        return 0;
    }
    if (token == t.lckr)
    {
        (void)command.setStr(lockerName.c_str(), 0, 0);
        return 0;
    }
    if (token == t.sypo)
    {
        // The command lists one sync number per position. "SYPO 11,12,13" sends 12 at position 2
        // and 11 at position 0 or 1, and at position 5 it sends none. In each case the command's
        // own completion signal is sent afterwards, after sendSyncOf has read the stamp from it.
        const int32_t n = std::max<int32_t>(1, mode->getActualPosition());
        if (command.repeatCount(0) >= n)
            sendSyncOf(command, command.getInt(0, static_cast<uint32_t>(n - 1)));
        SyncSignal* sync = command.takeSyncSignalIfAny();
        if (sync != nullptr)
            sync->Send(0);
        return 0;
    }
    if (token == t.tosy)
    {
        syncMode = static_cast<uint8_t>(command.getInt(0, 0));
        // Without a second argument the value is -1, as for index 0, whose syntax has none.
        syncArgument = command.hasArg(1) ? static_cast<int8_t>(command.getInt(1, 0)) : static_cast<int8_t>(-1);
        // In sync mode 3 the valve follows the parking positions.
        if (syncMode == 3)
            OSUtil::Send(new ParkadeSignal(-1.0, syncArgument, 0, 1, 0), parkadePid);
        else
            OSUtil::Send(new ParkadeSignal(-1.0, -1, 1, 1, 0), parkadePid);
        return 0;
    }
    if (token == t.tosyQuery)
    {
        // Without arguments this is a plain query that returns the mode and its argument as an
        // unsigned byte, so -1 reads as 255.
        const int32_t count = command.argCount();
        if (count == 0)
        {
            (void)command.setInt(syncMode, 0, 0);
            (void)command.setInt(static_cast<uint8_t>(syncArgument), 1, 0);
            return 0;
        }
        // With two numbers, sync mode 1 picks argument 0 and mode 2 picks argument 1. With six,
        // the choice starts after the two optional outputs of the syntax: mode 1 reads argument 2
        // and mode 6 reads argument 7. Any other combination is answered with 501.
        if (count == 2 && (syncMode == 1 || syncMode == 2))
            sendSyncOf(command, command.getInt(syncMode - 1u, 0));
        else if (count == 6 && syncMode >= 1 && syncMode <= 6)
            sendSyncOf(command, command.getInt(syncMode - 1u + 2u, 0));
        else
            return REPLY_BAD_COUNT;
        return 0;
    }
    return programCommand(command);
}

int32_t RotaryValve::programCommand(TotabSignal& command)
{
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(valveIndex);
    const int32_t token = command.getToken();
    // Setting a program only stores it. After "VINJ 1,0.5,2", VINJ:BPAS moves to position 1,
    // VINJ:WAIT waits half a second and VINJ:MPAS moves to position 2.
    if (token == t.vinjSet || token == t.vlodSet)
    {
        Program& program = token == t.vinjSet ? injection : load;
        program.first = static_cast<int8_t>(command.getInt(0, 0));
        program.waitSeconds = command.getFixedPoint(1, 0).toDouble();
        program.second = static_cast<int8_t>(command.getInt(2, 0));
        return 0;
    }
    const bool firstMove = token == t.vinjBpas || token == t.vlodBpas;
    const bool secondMove = token == t.vinjMpas || token == t.vlodMpas;
    const bool wait = token == t.vinjWait || token == t.vlodWait;
    if (firstMove || secondMove || wait)
    {
        // The steps of a program are accepted only from an analysis; setting and querying it are
        // not restricted here.
        if (!command.isFromAnalysis())
            return REPLY_ANALYSIS_ONLY;
        const bool injecting = token == t.vinjBpas || token == t.vinjMpas || token == t.vinjWait;
        Program& program = injecting ? injection : load;
        if (wait)
            startProgramWait(program, injecting ? TIMER_VINJ : TIMER_VLOD, command.takeSyncSignalIfAny());
        else
            goToPosition(firstMove ? program.first : program.second, command.takeSyncSignalIfAny());
        return 0;
    }
    if (token == t.vinjWaitQuery || token == t.vlodWaitQuery)
    {
        const Program& program = token == t.vinjWaitQuery ? injection : load;
        double elapsed = 0.0;
        double remaining = 0.0;
        // A wait of 2 s that began 0.5 s ago gives 0.50 elapsed and 1.50 remaining. Without a
        // running wait both are 0.
        if (program.running)
        {
            elapsed = (OSUtil::GetMsTicks() - program.startMs) / 1000.0;
            remaining = program.waitSeconds - elapsed;
        }
        (void)command.setFixedPoint(FixedPoint(elapsed, 2), 0, 0);
        (void)command.setFixedPoint(FixedPoint(remaining, 2), 1, 0);
        return 0;
    }
    if (token == t.wtme)
    {
        switchWaitSeconds = command.getFixedPoint(0, 0).toDouble();
        return 0;
    }
    if (token == t.wtmeQuery)
    {
        (void)command.setFixedPoint(FixedPoint(switchWaitSeconds, 3), 0, 0);
        return 0;
    }
    if (token == t.wst)
    {
        // With a wait time of zero the command is simply acknowledged, and neither a timer nor a
        // kept signal comes into being.
        if (switchWaitSeconds > 0.0)
        {
            // A second wait releases the first's signal. A command without a completion signal of its own
            // (one sent on its own by a controller) gets an empty one, so that its end is traced and sent.
            releaseWst();
            keptWst = command.takeSyncSignal();
            wstTimer = OSUtil::SetTimer(toMs(switchWaitSeconds), TIMER_WST, 1, nullptr);
        }
        return 0;
    }
    return NOT_HANDLED;
}

// Takes over the completion signal, which may be null. It is sent at once if there is nothing to
// wait for, and otherwise kept until endProgramWait. The kind selects the trigger and also serves
// as the timer's cookie, by which onTimer finds the program again.
void RotaryValve::startProgramWait(Program& program, int32_t kind, SyncSignal* sync)
{
    program.startMs = OSUtil::GetMsTicks();
    if (program.waitSeconds <= 0.0)
    {
        if (sync != nullptr)
            sync->Send(0);
        return;
    }
    // A second wait of the same program releases the first's signal.
    OSUtil::KillTimer(program.timer);
    if (program.kept != nullptr)
        program.kept->Send(0);
    EventController::sendTrigger(trigger(kind == TIMER_VINJ ? RotaryValveTriggers::VINJ_WAIT_START
                                                              : RotaryValveTriggers::VLOD_WAIT_START));
    program.timer = OSUtil::SetTimer(toMs(program.waitSeconds), static_cast<uint32_t>(kind), 1, nullptr);
    program.running = true;
    program.kept = sync;
}

void RotaryValve::endProgramWait(Program& program, int32_t kind, bool toSecond)
{
    OSUtil::KillTimer(program.timer);
    program.timer = nullptr;
    // The running flag makes the end happen once per wait. An abort that comes after the expiry
    // sends no second trigger and moves nothing.
    if (!program.running)
        return;
    program.running = false;
    EventController::sendTrigger(trigger(kind == TIMER_VINJ ? RotaryValveTriggers::VINJ_WAIT_END
                                                              : RotaryValveTriggers::VLOD_WAIT_END));
    if (program.kept != nullptr)
        program.kept->Send(0);
    program.kept = nullptr;
    // Only the abort asks for this move. After a normal expiry the method itself decides when to
    // go on, with its MPAS command.
    if (toSecond)
        goToPosition(program.second, nullptr);
}

// Called on expiry, on abort, at run stop and before a new wait. Clearing both pointers keeps a
// repeated call from sending the same signal twice.
void RotaryValve::releaseWst()
{
    OSUtil::KillTimer(wstTimer);
    wstTimer = nullptr;
    if (keptWst != nullptr)
        keptWst->Send(0);
    keptWst = nullptr;
}

void RotaryValve::onTimer(const TimeOverSignal& expiry)
{
    switch (expiry.getCookie())
    {
    case TIMER_VINJ:
        // The timer has already fired, so its handle is dropped before endProgramWait, which would
        // otherwise try to end an expired timer.
        injection.timer = nullptr;
        endProgramWait(injection, TIMER_VINJ, false);
        break;
    case TIMER_VLOD:
        load.timer = nullptr;
        endProgramWait(load, TIMER_VLOD, false);
        break;
    case TIMER_WST:
        wstTimer = nullptr;
        if (keptWst != nullptr)
        {
            TRACE_STREAM(scope, 1, "valve switch wait done");
            releaseWst();
        }
        break;
    default:
        break;
    }
}

// The text is first parsed against the valve's position count and then offered to the mode. The
// map is stored only after both have accepted it, so a refused text leaves the stored map as it
// was.
int32_t RotaryValve::setPathMapText(const std::string& text)
{
    ValvePathMap::Map map;
    const uint16_t code = ValvePathMap::fromText(text, mode->getPositionCount(), map);
    if (code != 0)
        return code;
    if (!mode->setPathMap(map))
        return 443;
    storePathMap(map);
    return 0;
}

// Checks a position without moving the valve. The flag decides whether negative positions are
// allowed: with six positions, -3 passes only if it is set, while 0 to 6 pass either way. The
// verdict is written into the examined command, which goes back with the verification.
void RotaryValve::verify(VerifySig& verification)
{
    TotabSignal* command = verification.getExamined();
    const int32_t n = mode->getPositionCount();
    const auto p = static_cast<int8_t>(command->getInt(0, 0));
    const bool accepted = verification.getFlag() ? p >= -n && p <= n : p >= 0 && p <= n;
    if (accepted)
        command->setAck(1);
    else
    {
        command->setReplyCode(REPLY_OUT_OF_RANGE);
        command->setAck(0);
    }
    verification.ReturnToSender();
}

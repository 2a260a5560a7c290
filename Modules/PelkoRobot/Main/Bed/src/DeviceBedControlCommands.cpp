// The bed control's instrument commands and its two lists.
#include "DeviceBedControl.h"

#include "ActionBedControl.h"
#include "CommandRefusal.h"
#include "HwLocation.h"
#include "ListSignal.h"
#include "OpSeqActionLocked.h"
#include "RackTagHandle.h"
#include "RobotLockedActionMaker.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace
{
constexpr int32_t TOKEN_CONTAINER_QUERY = 17600;
constexpr int32_t TOKEN_DRAWERS_QUERY = 17601;
constexpr int32_t TOKEN_SIM = 20300;
constexpr int32_t TOKEN_SIM_DRAWER = 20301;
constexpr int32_t TOKEN_SIM_CONTAINER_TAG = 20302;
constexpr int32_t TOKEN_DRAWER_LOCK = 20303;
constexpr int32_t TOKEN_DRAWER_LOCK_QUERY = 20305;
constexpr int32_t TOKEN_ANAENDOK = 20306;
// The robot locked action of a lock command holds this device.
constexpr uint32_t LOCK_MASK_BED_CONTROL = 4;

std::string Flag(bool value)
{
    return value ? "1" : "0";
}
}  // namespace

// Takes a signal only if its token is listed here, and answers it before returning. The reply code
// is answerCommand's result, and the ack is 1 only for code 0. A new token has to go into both
// switches: left out here, its signal is not handled; added here alone, it lands in
// answerCommand's default branch and is answered like TOKEN_ANAENDOK.
bool DeviceBedControl::handleTotabSignal(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case TOKEN_CONTAINER_QUERY:
    case TOKEN_DRAWERS_QUERY:
    case TOKEN_SIM:
    case TOKEN_SIM_DRAWER:
    case TOKEN_SIM_CONTAINER_TAG:
    case TOKEN_DRAWER_LOCK:
    case TOKEN_DRAWER_LOCK_QUERY:
    case TOKEN_ANAENDOK:
        break;
    default:
        return false;
    }
    const int32_t reply = answerCommand(*signal);
    signal->setReplyCode(reply);
    signal->setAck(reply == 0 ? 1 : 0);
    return true;
}

// Argument 0 is read ahead of the switch for all tokens, although only some of them use it as a
// drawer. Drawers and containers count from 1 in the commands and from 0 in the arrays. Where a
// drawer is named, a null result of getRackTag ends the command with the code in error.
int32_t DeviceBedControl::answerCommand(TotabSignal& command)
{
    const int32_t drawer = command.getInt(0, 0);
    int32_t error = 0;
    switch (command.getToken())
    {
    case TOKEN_CONTAINER_QUERY:
    {
        const RackTagHandle* rack = getRackTag(drawer, command.getInt(1, 0), error);
        // This check has to stay ahead of the array access: drawer 0 would give index -1, which
        // becomes a huge size_t.
        if (rack == nullptr)
            return error;
        // The block is a local copy, so presence, strings and trace all come from one reading of
        // the rack.
        const ContainerTagDataBlock block = rack->getLatchedBlock();
        command.setInt(drawerPresent[static_cast<size_t>(drawer - 1)] ? 1 : 0, 2, 0);
        command.setInt(isLocked(drawer - 1) ? 1 : 0, 3, 0);
        command.setInt(block.isPresent() ? 1 : 0, 4, 0);
        command.setStr(block.getPN().c_str(), 5, 0);
        command.setStr(block.getSN().c_str(), 6, 0);
        command.setStr(block.getUS().c_str(), 7, 0);
        TRACE_FORCE_STREAM("Tag Data: " << block.toString());
        return 0;
    }
    case TOKEN_DRAWERS_QUERY:
        for (int32_t index = 0; index < 3; ++index)
        {
            // Each drawer fills two reply arguments, presence then lock: index 2, which is drawer
            // 3, writes arguments 4 and 5.
            command.setInt(drawerPresent[static_cast<size_t>(index)] ? 1 : 0, static_cast<uint32_t>(2 * index), 0);
            command.setInt(isLocked(index) ? 1 : 0, static_cast<uint32_t>(2 * index + 1), 0);
        }
        return 0;
    case TOKEN_SIM:
        // Without an argument the command changes nothing and just reports the current setting.
        if (command.hasArg(0))
        {
            simulationOn = command.getInt(0, 0) != 0;
            for (auto& racks : rackTags)
                for (auto& rack : racks)
                    rack->setSimMode(simulationOn);
        }
        command.setInt(simulationOn ? 1 : 0, 0, 0);
        return 0;
    case TOKEN_SIM_DRAWER:
    {
        // The drawer range of the parser starts at 0: the drawer is checked as for a rack.
        if (getRackTag(drawer, 1, error) == nullptr)
            return error;
        const auto index = static_cast<size_t>(drawer - 1);
        // The last argument stands for the whole set. With fewer arguments nothing is changed and
        // the command works as a query.
        if (command.hasArg(3))
        {
            simDrawerPresent[index] = command.getInt(1, 0) != 0;
            rackTags[index][0]->setSimPresent(command.getInt(2, 0) != 0);
            rackTags[index][1]->setSimPresent(command.getInt(3, 0) != 0);
        }
        command.setInt(simDrawerPresent[index] ? 1 : 0, 1, 0);
        command.setInt(rackTags[index][0]->getSimBlock().isPresent() ? 1 : 0, 2, 0);
        command.setInt(rackTags[index][1]->getSimBlock().isPresent() ? 1 : 0, 3, 0);
        return 0;
    }
    case TOKEN_SIM_CONTAINER_TAG:
    {
        const int32_t container = command.getInt(1, 0);
        RackTagHandle* rack = getRackTag(drawer, container, error);
        if (rack == nullptr)
            return error;
        // Tag data is replaced only as a whole: if argument 4 is absent, a PN or SN that was given
        // is ignored.
        if (command.hasArg(4))
        {
            ContainerTagDataBlock block(indexOf(drawer, container));
            block.setPN(command.getStr(2, 0));
            block.setSN(command.getStr(3, 0));
            block.setUS(command.getStr(4, 0));
            rack->setSimTagData(block);
        }
        // The reply is read back from the rack instead of echoing the arguments, so it shows what
        // the rack holds after a set as well as for a query.
        const ContainerTagDataBlock block = rack->getSimBlock();
        command.setStr(block.getPN().c_str(), 2, 0);
        command.setStr(block.getSN().c_str(), 3, 0);
        command.setStr(block.getUS().c_str(), 4, 0);
        return 0;
    }
    case TOKEN_DRAWER_LOCK:
    {
        // The drawer range of the parser starts at 0: a drawer outside 1..3 names no drawer array entry.
        if (getRackTag(drawer, 1, error) == nullptr)
            return error;
        // Locking and unlocking both need the drawer present. The test comes before the job is
        // created, so a refusal leaves no action behind.
        if (!drawerPresent[static_cast<size_t>(drawer - 1)])
            return RE_DRAWER_NOT_PRESENT;
        auto* job = new ActionBedControl(command.getInt(1, 0) != 0 ? ActionBedControl::JOB_DRAWER_LOCK
                                                                   : ActionBedControl::JOB_DRAWER_UNLOCK,
                                         this, drawer);
        // The completion signal goes to the outermost action: the locked one if there is one,
        // otherwise the job itself. The 0 returned below says nothing about how the job ends.
        SyncSignal* completion = command.takeSyncSignalIfAny();
        OpSeqActionLocked* locked = MakeRobotLockedAction(LOCK_MASK_BED_CONTROL, command.getInstruction().c_str());
        if (locked == nullptr)
        {
            if (completion != nullptr)
                job->setReplySignal(completion);
            executeActionToSelf(job);
            return 0;
        }
        locked->forwardToDevice(job);
        if (completion != nullptr)
            locked->setReplySignal(completion);
        executeActionToSelf(locked);
        return 0;
    }
    case TOKEN_DRAWER_LOCK_QUERY:
        for (int32_t index = 0; index < 3; ++index)
            command.setInt(getLockCount(index), static_cast<uint32_t>(index), 0);
        return 0;
    default:
    {
        // ~BED:ANAENDOK: the holder counts as digits; the stop that mode 2 asks for is refused.
        const int32_t value = getLockCount(0) * 100 + getLockCount(1) * 10 + getLockCount(2);
        // Example: counts 1, 0 and 2 give 102, which becomes the reply code with ack 0. Each count
        // reads as its own digit up to 9. With no holder the answer is 0 and the mode in argument
        // 0 is not looked at.
        if (value == 0)
            return 0;
        if (command.getInt(0, 0) == 1)
        {
            if (SyncSignal* completion = command.takeSyncSignalIfAny())
                completion->free();
        }
        else if (command.getInt(0, 0) == 2)
            RefuseCommand(command, value, "~BED:ANAENDOK: drawer locked: " + std::to_string(value));
        return value;
    }
    }
}

// Returns true once the signal has gone back to its requester, after which it must not be touched
// here. On false it has not been returned and is still the caller's to deal with.
bool DeviceBedControl::handleListSignal(ListSignal* signal)
{
    const std::string& keyword = signal->getKeyword();
    if (keyword == "BED:DRAWER")
    {
        signal->addLine(keyword);
        // One line per drawer follows the keyword: drawer 2, present and unlocked, gives "2,1,0".
        for (int32_t index = 0; index < 3; ++index)
            signal->addLine(std::to_string(index + 1) + "," + Flag(drawerPresent[static_cast<size_t>(index)]) + "," +
                            Flag(isLocked(index)));
    }
    else if (keyword == "BED:CONTAINER")
    {
        signal->addLine(keyword);
        for (int32_t index = 0; index < 3; ++index)
            for (int32_t container = 1; container <= 2; ++container)
            {
                // Each line holds drawer, container, drawer present, drawer locked, tag present,
                // PN, SN and US. Container 2 of drawer 1, present, unlocked and with a tag, starts
                // with "1,2,1,0,1,".
                const ContainerTagDataBlock block =
                    rackTags[static_cast<size_t>(index)][static_cast<size_t>(container - 1)]->getLatchedBlock();
                signal->addLine(std::to_string(index + 1) + "," + std::to_string(container) + "," +
                                Flag(drawerPresent[static_cast<size_t>(index)]) + "," + Flag(isLocked(index)) + "," +
                                Flag(block.isPresent()) + "," + block.getPN() + "," + block.getSN() + "," + block.getUS());
            }
    }
    else if (std::find(std::begin(LISTINGS), std::end(LISTINGS), keyword) == std::end(LISTINGS))
        return false;
    // The bed configuration serves the others; what reaches this device goes back without lines.
    signal->returnToRequester();
    return true;
}

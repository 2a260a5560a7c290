// The instrument commands of the transport, all answered at once: the jobs they start (home, off, reset,
// initialisation, the moves and the marker jobs), where the arm stands (joint and Cartesian) and whether
// the enclosure is installed, which is kept in the settings and selects the housing contours.
#include "DeviceTransport.h"

#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "ContourBasedPathComputation.h"
#include "DeviceTransportTrace.h"
#include "RegistryEntries.h"
#include "RobotCoordinateTranslation_Base.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TransportJobFactories.h"

#include <memory>

// Sorts the tokens into job starts, queries and the enclosure setting, and collects the outcome in
// one reply code that is sent back within the same call. Job tokens build a job and pass it to
// runCommandJob, directly or through the command methods, so their reply tells whether the job was
// started, not how it ended. Queries write their values into the arriving signal itself, which
// therefore has to be filled before it is returned to its sender. A token without a case returns
// false, with the signal neither changed nor sent back.
bool DeviceTransport::handleTotabSignal(TotabSignal* signal)
{
    int32_t reply = 0;
    switch (signal->getToken())
    {
    case TOKEN_HIDE:
        TRACE_STREAM(deviceTransportTrace, 1, "BasicHome");
        reply = runCommandJob(signal, basicHomeJob(), signal->getInstruction());
        break;
    case TOKEN_OFF:
        TRACE_STREAM(deviceTransportTrace, 1, "TRANSPORT OFF!");
        reply = runCommandJob(signal, offJob(), signal->getInstruction());
        break;
    case TOKEN_RESET:
        TRACE_STREAM(deviceTransportTrace, 1, "Reset transport");
        reply = runCommandJob(signal, resetJob(), signal->getInstruction());
        break;
    case TOKEN_INIT:
        TRACE_STREAM(deviceTransportTrace, 1, "Init transport");
        reply = runCommandJob(signal, initJob(CTALP(), nullptr), signal->getInstruction());
        break;
    case TOKEN_Y:
    case TOKEN_T:
    case TOKEN_PPOS:
        reply = commandMoveYT(signal);
        break;
    case TOKEN_CPOS:
        reply = commandMoveCartesian(signal);
        break;
    case TOKEN_SPOT_POS:
    case TOKEN_SCAN_SPOT:
        reply = commandMarker(signal);
        break;
    case TOKEN_CPOS_QUERY:
    {
        TRACE_STREAM(deviceTransportTrace, 1, dumpStateText());
        // Works on a clone so that lastJobDestination keeps its own joints. With the present
        // joints set, the answer is the position of the tool used by that last destination.
        std::unique_ptr<RobotCoordinateTranslation_Base> actual(lastJobDestination->clone());
        actual->setYTZ(currentYTZ());
        const PhysPosXYZ xyz = actual->xyz();
        // Positions are held in um and answered in mm: 125000 um goes out as 125.0.
        signal->setFloat(static_cast<float>(xyz.x / 1000.0), 0, 0);
        signal->setFloat(static_cast<float>(xyz.y / 1000.0), 1, 0);
        signal->setInt(actual->tool().ToolIdx, 2, 0);
        TRACE_STREAM(deviceTransportTrace, 1,
                     "Actual pos with tool: " << actual->toString("") << " (" << xyz.x / 1000.0 << "mm, "
                                              << xyz.y / 1000.0 << "mm)");
        break;
    }
    case TOKEN_PPOS_QUERY:
    {
        TRACE_STREAM(deviceTransportTrace, 1, dumpStateText());
        const PhysPosYTZ actual = currentYTZ();
        signal->setFloat(static_cast<float>(actual.y / 1000.0), 0, 0);
        signal->setFloat(static_cast<float>(actual.theta), 1, 0);
        break;
    }
    case TOKEN_ENCLOSURE:
    {
        // The setting takes effect once its registry file holds it.
        const int installed = signal->getInt(0, 0) != 0 ? 1 : 0;
        if (!CARegUpdateJob::Store(RegistryEntries::Robot_EnclosureInstalled, CAVariant(installed)))
        {
            reply = REPLY_WRITE_FAILED;
            break;
        }
        // The flag is kept twice and both copies must change together: housingSituation reads
        // enclosureInstalled, the path computation its own housingInstalled. A failed store has
        // left the switch before this point, so both keep their old value.
        enclosureInstalled = installed;
        pathComputation.housingInstalled = enclosureInstalled != 0;
        break;
    }
    case TOKEN_ENCLOSURE_QUERY:
        signal->setInt(enclosureInstalled, 0, 0);
        break;
    default:
        return false;
    }
    signal->setReplyCode(reply);
    signal->setAck(reply == 0 ? 1 : 0);
    signal->ReturnToSender();
    return true;
}

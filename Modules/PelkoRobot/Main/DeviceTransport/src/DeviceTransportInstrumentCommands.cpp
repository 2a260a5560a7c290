// The instrument commands the transport answers at once: where the arm stands (joint and Cartesian) and
// whether the enclosure is installed, which is kept in the settings and selects the housing contours.
#include "DeviceTransport.h"

#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "ContourBasedPathComputation.h"
#include "DeviceTransportTrace.h"
#include "RegistryEntries.h"
#include "RobotCoordinateTranslation_Base.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <memory>

bool DeviceTransport::handleTotabSignal(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case TOKEN_CPOS_QUERY:
    {
        TRACE_STREAM(deviceTransportTrace, 1, dumpStateText());
        std::unique_ptr<RobotCoordinateTranslation_Base> actual(lastJobDestination->clone());
        actual->setYTZ(currentYTZ());
        const PhysPosXYZ xyz = actual->xyz();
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
        enclosureInstalled = signal->getInt(0, 0) != 0 ? 1 : 0;
        pathComputation.housingInstalled = enclosureInstalled != 0;
        CARegUpdateJob update;
        update.Set(RegistryEntries::Robot_EnclosureInstalled, CAVariant(static_cast<int>(enclosureInstalled)));
        break;
    }
    case TOKEN_ENCLOSURE_QUERY:
        signal->setInt(enclosureInstalled, 0, 0);
        break;
    default:
        return false;
    }
    signal->setReplyCode(0);
    signal->setAck(1);
    signal->ReturnToSender();
    return true;
}

/*
 * Finds the function that creates an empty wrapper signal for a service name and a message kind.
 * The lookup goes through a table with one row per service, whose columns hold the factories for
 * commands, events and broadcasts. Partner messages bypass the table. The caller gets a function
 * pointer, not a signal, and has to handle null both from the lookup and from the factory itself.
 */
#include "WrapperSigFactory.h"

#include <new>

#include "CanSlaveValveSig.h"
#include "FCClusterBroadcastSig.h"
#include "GPIOCommandSig.h"
#include "GPIOEventSig.h"
#include "LibraryForm.h"
#include "PartnerMessageSig.h"
#include "PeakDetDataSig.h"
#include "PeakDetEventSig.h"
#include "PeakDet_2DataSig.h"
#include "PeakDet_2EventSig.h"
#include "RemoteActFlowCmdWrapperSig.h"
#include "RemoteActFlowEventSig.h"
#include "RemoteCbltAndPressWrapperSig.h"
#include "RemoteCountVolumeEventSig.h"
#include "RemoteDevicePressEventSig.h"
#include "RemoteEquilTriggerWrapperSig.h"
#include "RemoteFlowLimitEventSig.h"
#include "RemoteFlowProfileEventSig.h"
#include "RemoteFlowmetraFlowCmdSig.h"
#include "RemoteFlowmetraFlowEventSig.h"
#include "RemoteMessageKind.h"
#include "RemotePressFreezeWrapperSig.h"
#include "RemotePressLimitEventSig.h"
#include "RemotePressureInfoEventSig.h"
#include "RemotePressureWaitEventSig.h"
#include "RemoteTemperatureSig.h"
#include "RemoteTorvilanCommandSig.h"
#include "RemoteTorvilanEventSig.h"
#include "RemoteValveFlowEventSig.h"
#include "RemoteValvePositionSig.h"
#include "RemoteWaitVolumeEventSig.h"
#include "RemoteWaitVolumeIDEventSig.h"

namespace
{
// Gives signals with a default constructor a factory of the common function type, so that the
// table can hold them.
template <class Signal>
RemoteWrapperSig* make()
{
    // With nothrow, a failed allocation gives null instead of an exception. The caller owns the
    // new object.
    return new (std::nothrow) Signal();
}

// This signal is built with arguments, so it needs a factory of its own; they are starting values,
// not data from a message.
RemoteWrapperSig* makeCanSlaveValveCommand()
{
    return new (std::nothrow) CanSlaveValveCommandSig(0, CanSlaveValveCommandSig::RS_CS_VALVE_POS, 1);
}

RemoteWrapperSig* makeCanSlaveValveEvent()
{
    return new (std::nothrow) CanSlaveValveEventSig(0, CanSlaveValveEventSig::RS_CS_VALVE_STATE, 0);
}

// The device name and the zeros are starting values too, needed because the constructor takes
// arguments.
RemoteWrapperSig* makeDevicePressEvent()
{
    return new (std::nothrow) RemoteDevicePressEventWrapperSig(0, 0, 0, "ExtDevice");
}

RemoteWrapperSig* makeClusterBroadcast() { return new (std::nothrow) FCClusterBroadcastSig(0, 0); }

// One service with the factories of its command, event and broadcast kinds; a row may stand for up to
// three names.
struct ServiceRow
{
    // Places not filled in a row are null, and names skips them.
    const char* names[3];
    // A null factory means that the service has no wrapper signal of that kind here.
    WrapperSigFactory command;
    WrapperSigFactory event;
    WrapperSigFactory broadcast;
};

// Searched from the top; the first row with the name decides. The shared library has no wrapper for
// "MaxFlowLimit": its broker makes the plain signal for those sockets.
const ServiceRow SERVICE_ROWS[] = {
    {{"CanSlaveValve"}, &makeCanSlaveValveCommand, &makeCanSlaveValveEvent, nullptr},
    {{"PeakDetection"}, &make<PeakDetDataSig>, &make<PeakDetEventSig>, nullptr},
    {{"PeakDetection_2"}, &make<PeakDet_2DataSig>, &make<PeakDet_2EventSig>, nullptr},
    {{"RemoteTemp"}, nullptr, &make<RemoteTemperatureSig>, nullptr},
    {{"SwitchValve1"}, nullptr, &make<RemoteValveFlowEventWrapperSig>, nullptr},
    {{"WaitVolume"}, nullptr, &make<RemoteWaitVolumeEventWrapperSig>, nullptr},
    {{"WaitVolumeId2"}, nullptr, &make<RemoteWaitVolumeIDEventWrapperSig>, nullptr},
    {{"CountVolume"}, nullptr, &make<RemoteCountVolumeEventWrapperSig>, nullptr},
    {{"PressureWait"}, nullptr, &make<RemotePressureWaitEventWrapperSig>, nullptr},
    {{"PressureInfo"}, nullptr, &make<RemotePressureInfoEventWrapperSig>, nullptr},
    {{"HighPressLimit"}, nullptr, &make<RemotePressLimitEventWrapperSig>, nullptr},
    {{"MaxFlowLimit"}, nullptr, LIBRARY_FORM ? nullptr : &make<RemoteFlowLimitEventWrapperSig>, nullptr},
    {{"DevicePressLim"}, nullptr, &makeDevicePressEvent, nullptr},
    {{"Torvilan"}, &make<RemoteTorvilanCommandSig>, &make<RemoteTorvilanEventSig>, nullptr},
    {{"MetPerformance"}, nullptr, &make<RemoteFlowProfileEventWrapperSig>, nullptr},
    {{"CbltAndPres", "SFC-CbltAndPres"}, &make<RemoteCbltAndPressWrapperSig>, nullptr, nullptr},
    {{"ValvePath", "ValvePath1", "ValvePath2"}, nullptr, &make<RemoteValvePositionSig>, nullptr},
    {{"ActualFlow"}, &make<RemoteActFlowCmdWrapperSig>, &make<RemoteActFlowEventWrapperSig>, nullptr},
    {{"FlowmetraFlow"}, &make<RemoteFlowmetraFlowCmdSig>, &make<RemoteFlowmetraFlowEventSig>, nullptr},
    {{"GPIO", "DQN_VOLT"}, &make<GPIOCommandSig>, &make<GPIOEventSig>, nullptr},
    {{"FC_Broadcast"}, nullptr, nullptr, &makeClusterBroadcast},
    {{"PressFreeze"}, &make<RemotePressFreezeWrapperSig>, &make<RemotePressFreezeWrapperSig>, nullptr},
    {{"EquilTrigger"}, &make<RemoteEquilTriggerWrapperSig>, &make<RemoteEquilTriggerWrapperSig>, nullptr},
};

// Compares whole names, with upper and lower case distinct. "ValvePath1" therefore needs its own
// entry beside "ValvePath".
bool names(const ServiceRow& row, std::string_view serviceName)
{
    for (const char* name : row.names)
    {
        // The null test must come first, since a string view cannot be compared with a null
        // pointer.
        if (name != nullptr && serviceName == name)
            return true;
    }
    return false;
}

// Picks the column for the kind; kinds other than command, event and broadcast have none and give
// null.
WrapperSigFactory factoryOf(const ServiceRow& row, uint16_t rmid)
{
    switch (rmid)
    {
    case WRAPPER_COMMAND:
        return row.command;
    case WRAPPER_EVENT:
        return row.event;
    case BROADCAST:
        return row.broadcast;
    default:
        return nullptr;
    }
}
}  // namespace

// For "RemoteTemp", WRAPPER_EVENT gives the factory of RemoteTemperatureSig, while WRAPPER_COMMAND
// finds the same row but gives null because its command column is empty.
WrapperSigFactory getWrapperSigFactory(std::string_view serviceName, uint16_t rmid)
{
    // Tested before the table, so a partner message gets its factory whatever the service name,
    // even one that no row lists.
    if (rmid == WRAPPER_PARTNER)
        return &make<PartnerMessageSig>;
    for (const ServiceRow& row : SERVICE_ROWS)
    {
        // The search ends at the matching row even if its factory is null; later rows are not
        // tried.
        if (names(row, serviceName))
            return factoryOf(row, rmid);
    }
    // Reached when no row has the name, so null does not tell an unknown service from a kind that
    // a known one lacks.
    return nullptr;
}

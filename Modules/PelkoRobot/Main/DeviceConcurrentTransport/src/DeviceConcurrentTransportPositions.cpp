#include "DTSR.h"
#include "DeviceBedConfigMgr.h"
#include "DeviceConcurrentTransport.h"
#include "RobotCoordTrans_FixedTool.h"
#include "RobotCoordinateTranslation_Base.h"

#include <iterator>

namespace
{
// The functional positions with their locations in the bed configuration, in the order in which a
// location is matched against them.
struct Function
{
    int32_t posState;
    ODF_LocationAddress BedFunctionalLocations::*location;
    const char* name;
    // The tool the position is approached with; TOOL_NONE: the caller's.
    int32_t tool;
};
constexpr Function FUNCTIONS[] = {
    {TransportPosState::HOME, &BedFunctionalLocations::home, "Home", TransportPosState::TOOL_NEEDLE},
    {TransportPosState::WASTE, &BedFunctionalLocations::waste, "Waste", TransportPosState::TOOL_NONE},
    {TransportPosState::NEEDLE_WASH, &BedFunctionalLocations::needleWash, "Needle-Wash", TransportPosState::TOOL_NONE},
    {TransportPosState::DRAW, &BedFunctionalLocations::draw, "Draw", TransportPosState::TOOL_NONE},
    {TransportPosState::NEEDLE_MAINTENANCE, &BedFunctionalLocations::needleMaintenance, "NeedleMaintenance_Right",
     TransportPosState::TOOL_NEEDLE},
    {TransportPosState::FCVALVE_MAINTENANCE, &BedFunctionalLocations::valveMaintenance, "FCValveMaintenance_Left",
     TransportPosState::TOOL_FCVALVE},
    {TransportPosState::ROBOT_PARK, &BedFunctionalLocations::robotPark, "RobotPark", TransportPosState::TOOL_NEEDLE},
};
}  // namespace

void DeviceConcurrentTransport::functionalPositionOf(const ODF_LocationAddress& location, int32_t& posState) const
{
    // A function the bed configuration has no location for matches nothing.
    const BedFunctionalLocations& locations = DeviceBedConfigMgr::getInstance()->functionalLocations();
    for (const Function& function : FUNCTIONS)
        if (BedFunctionalLocations::isSet(locations.*function.location) && location == locations.*function.location)
        {
            posState = function.posState;
            return;
        }
}

TransportPosState DeviceConcurrentTransport::expandFunctionalPosition(const TransportPosState& position) const
{
    TransportPosState expanded;
    int32_t posState = position.PosState;
    if (posState == TransportPosState::LOCATION)
        functionalPositionOf(position.TRURC, posState);
    if (posState == TransportPosState::LOCATION)
        expanded = position;
    const BedFunctionalLocations& locations = DeviceBedConfigMgr::getInstance()->functionalLocations();
    for (const Function& function : FUNCTIONS)
        if (function.posState == posState)
            expanded = TransportPosState(posState, function.tool != TransportPosState::TOOL_NONE ? function.tool : position.Tool,
                                         function.name, locations.*function.location);
    if (expanded.Tool < TransportPosState::TOOL_NEEDLE || expanded.Tool > TransportPosState::TOOL_BEAM)
        expanded.Tool = TransportPosState::TOOL_NONE;
    return expanded;
}

std::string DeviceConcurrentTransport::functionalPositionsText() const
{
    // The labels of the first six functions of the table, in its order.
    static constexpr const char* LABELS[] = {" Home                =(", " Waste               =(",
                                             " Needle-Wash         =(", " Draw                =(",
                                             " Needle-Maintenance  =(", " FC-Valve-Maintenance=("};
    std::string text = "DeviceConcurrentTransport: Functional-positions state:\n";
    for (size_t i = 0; i < std::size(LABELS); ++i)
        text += LABELS[i] +
                expandFunctionalPosition(TransportPosState(FUNCTIONS[i].posState, TransportPosState::TOOL_NONE, "",
                                                           ODF_LocationAddress()))
                    .toString() +
                ")\n";
    return text;
}

TransportPosState DeviceConcurrentTransport::positionFromDTSR(const DTSR& record) const
{
    if (record.AVTP == 0)
        return TransportPosState();
    // A client's tool is numbered as the translations are made for it: the needle and the valve by
    // their tool indices, the beam 3, though its tool index is the detector's 4.
    int32_t tool = TransportPosState::TOOL_NONE;
    if (dynamic_cast<const RobotCoordTrans_ReflectionSensorBeam*>(record.CurrPos.get()) != nullptr)
        tool = TransportPosState::TOOL_BEAM;
    else if (record.CurrPos)
        tool = record.CurrPos->tool().ToolIdx;
    if (tool < TransportPosState::TOOL_NEEDLE || tool > TransportPosState::TOOL_BEAM)
        tool = TransportPosState::TOOL_NONE;
    return expandFunctionalPosition(TransportPosState(TransportPosState::LOCATION, tool, record.TMC.UM, record.TMC.TRURC));
}

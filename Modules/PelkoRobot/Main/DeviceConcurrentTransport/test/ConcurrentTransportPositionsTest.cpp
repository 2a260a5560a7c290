#include "BedFunctionalLocations.h"
#include "ConcurrentTransportHost.h"
#include "DTSR.h"
#include "DeviceTransportAsyncNotification.h"
#include "RCP.h"
#include "RobotCoordinateTranslation_Base.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using ConcurrentTransportPositionsTest = ConcurrentTransportTest;

// A status record of the transport: a valid position (or not) reached with the tool and the cookie.
DTSR Record(bool valid, int32_t tool, const CTALP& cookie)
{
    DTSR record;
    record.AVTP = valid ? 1 : 0;
    record.TMC = cookie;
    std::unique_ptr<RobotCoordinateTranslation_Base> translation(CreateTranslationForTool(tool, RCP()));
    record.setCurrPos(translation.get());
    return record;
}
}  // namespace

// Without a bed configuration the functional positions have no location (every field 0x80000000): a
// location target stays what it is, the all-zero location too.
TEST_F(ConcurrentTransportPositionsTest, TargetsExpandIntoTheFunctionalPositionsWithTheirTools)
{
    const ODF_LocationAddress vial(2, 3);
    const ODF_LocationAddress zero;
    const ODF_LocationAddress none = BedFunctionalLocations::unset();
    const struct
    {
        TransportPosState target;
        TransportPosState expanded;
    } cases[] = {
        {TransportPosState(1, 2, "Vial", vial), TransportPosState(1, 2, "Vial", vial)},
        {TransportPosState(1, 1, "Zero", zero), TransportPosState(1, 1, "Zero", zero)},
        {TransportPosState(1, 4, "Vial", vial), TransportPosState(1, 0, "Vial", vial)},
        {TransportPosState(0, 2, "", vial), TransportPosState(0, 1, "Home", none)},
        {TransportPosState(2, 2, "", vial), TransportPosState(2, 2, "Waste", none)},
        {TransportPosState(3, 3, "", none), TransportPosState(3, 3, "Needle-Wash", none)},
        {TransportPosState(4, 0, "", none), TransportPosState(4, 0, "Draw", none)},
        {TransportPosState(10, 2, "", none), TransportPosState(10, 1, "NeedleMaintenance_Right", none)},
        {TransportPosState(11, 1, "", none), TransportPosState(11, 2, "FCValveMaintenance_Left", none)},
        {TransportPosState(12, 3, "", none), TransportPosState(12, 1, "RobotPark", none)},
        {TransportPosState(5, 1, "", none), TransportPosState()},
        {TransportPosState(30, 1, "", none), TransportPosState()},
        {TransportPosState(-1, 1, "", none), TransportPosState()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target.toString());
        std::string expanded;
        ConcurrentTransportHost::OnDevice(
            [&](DeviceConcurrentTransport& device) { expanded = device.expandFunctionalPosition(c.target).toString(); });
        EXPECT_EQ(expanded, c.expanded.toString());
    }
}

// The transport's status record gives the position: its location and message with the tool reached (the
// beam as the client's tool 3, the detector as none), an unknown one without a valid position. A notification of the transport reaches every receiver.
TEST_F(ConcurrentTransportPositionsTest, TheTransportsRecordGivesThePositionThatEveryReceiverIsTold)
{
    ConcurrentTransportClient sampler(host.block.id());
    registerPositionReceiver(sampler.pid, &sampler);
    const ODF_LocationAddress vial(2, 3);
    const struct
    {
        DTSR record;
        TransportPosState position;
    } cases[] = {
        {Record(true, 2, CTALP(vial, "Fraction 3", 0)), TransportPosState(1, 2, "Fraction 3", vial)},
        {Record(true, 1, CTALP(vial, "Vial", 0)), TransportPosState(1, 1, "Vial", vial)},
        {Record(true, 3, CTALP(vial, "Beam", 0)), TransportPosState(1, 3, "Beam", vial)},
        {Record(true, 4, CTALP(vial, "Detector", 0)), TransportPosState(1, 0, "Detector", vial)},
        {Record(false, 1, CTALP(vial, "Vial", 0)), TransportPosState()},
    };
    std::vector<std::string> told;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position.toString());
        auto* notification = new DeviceTransportAsyncNotification(c.record);
        notification->setConsumer(&DeviceConcurrentTransport::instance());
        notification->Send(host.process->GetPid());
        told.push_back(c.position.toString());
        EXPECT_TRUE(WaitUntil([&] { return sampler.Positions() == told; }));
        std::string current;
        ConcurrentTransportHost::OnDevice(
            [&](DeviceConcurrentTransport& device) { current = device.currentPosition.toString(); });
        EXPECT_EQ(current, c.position.toString());
    }
}

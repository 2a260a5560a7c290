#include "FractionBeginSig.h"
#include "FractionCollectionHWActionBracketSig.h"
#include "FractionCollectionHWActivitySig.h"
#include "FractionCollectionPurgeSig.h"
#include "ODF_LocationAddress.h"
#include "PelkoFCAutomationDevice.h"
#include "RemoteBrokerHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The automation device without a robot: how it maps the collection's locations to transport targets,
// and the requests that it answers at once, without a job.
namespace
{
ODF_LocationAddress Location(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t column)
{
    ODF_LocationAddress location;
    location.Set(tray, rack, unit, row, column);
    return location;
}

// The request, sent by the peer, handed to the device; the reply it came back with, -1 when none came.
int32_t ReplyTo(KeepingPeer& collection, FractionCollectionHWIFSig* request)
{
    const size_t before = collection.all<FractionCollectionHWIFSig>().size();
    request->setSender(collection.pid());
    request->setReply(-1);
    PelkoFCAutomationDevice::instance().sigHandler(request);
    FractionCollectionHWIFSig* answered = collection.waitFor<FractionCollectionHWIFSig>(before);
    return answered != nullptr ? answered->getReply() : -1;
}
}  // namespace

TEST(PelkoFCAutomationDeviceTest, TheFunctionalAliasesMapToTheirTargetsAndAnyOtherLocationToTheCollectionPosition)
{
    const struct
    {
        ODF_LocationAddress alias;
        int32_t posState;
        const char* name;
        ODF_LocationAddress trurc;
    } cases[] = {
        {Location(-1, 1, 1, 1, 1), 30, "FC_Home", ODF_LocationAddress()},
        // Waste, rinse and the delay sensor share one alias: the first of them, the waste, is taken.
        {Location(0, 1, 1, 1, 1), 31, "FC_Waste", ODF_LocationAddress()},
        {Location(2, 1, 1, 3, 4), TransportPosState::LOCATION, "FC_CollectionPos", Location(2, 1, 1, 3, 4)},
        {Location(0, 1, 1, 1, 2), TransportPosState::LOCATION, "FC_CollectionPos", Location(0, 1, 1, 1, 2)},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.alias.ToString());
        const TransportPosState target = PelkoFCAutomationDevice::instance().targetOf(each.alias);
        EXPECT_EQ(each.posState, target.PosState);
        EXPECT_EQ(TransportPosState::TOOL_FCVALVE, target.Tool);
        EXPECT_EQ(each.name, target.Name);
        EXPECT_EQ(each.trurc, target.TRURC);
    }
}

TEST(PelkoFCAutomationDeviceTest, RequestsWithoutRobotWorkAreAnsweredAtOnceAndEveryRequestWhileAbortingWithTwo)
{
    KeepingPeer collection("FractionCollectionProcess");
    const struct
    {
        const char* kind;
        FractionCollectionHWIFSig* request;
        int32_t reply;
    } cases[] = {
        // A delay calibration never reaches the robot.
        {"delay calibration", new FractionBeginSig(600.0, 0, 6, nullptr, 1.0), 0},
        {"switch activity", new FractionCollectionHWActivitySig(1, 1.0), 0},
        // Kinds that nothing of the module asks for are refused, so that the collection's queue moves on.
        {"action bracket", new FractionCollectionHWActionBracketSig(1), 3},
        {"purge", new FractionCollectionPurgeSig(1, 0), 3},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.reply, ReplyTo(collection, each.request)) << each.kind;

    PelkoFCAutomationDevice& device = PelkoFCAutomationDevice::instance();
    device.abortStart();
    EXPECT_EQ(2, ReplyTo(collection, new FractionBeginSig(600.0, 0, 1, nullptr, 1.0)));
    EXPECT_EQ(2, ReplyTo(collection, new FractionCollectionHWActivitySig(1, 1.0)));
    // The base's end of the abort only: the device's own would send the valve job to a host.
    device.OpSeqDeviceGeneric::abortDone();
    EXPECT_FALSE(device.isAborting());
}

/*
 * Pins down the printed texts, numbering and registration of the concurrent transport's actions
 * and value records. The actions are built directly and never sent to a device, so client ids and
 * results are filled in by hand where a text needs them. The expected strings are compared whole,
 * which makes each separator and space part of the contract.
 */
#include "CalibJob.h"
#include "ConcurrTrnspAct_Allocate.h"
#include "ConcurrTrnspAct_CalibCmd.h"
#include "ConcurrTrnspAct_ClientConfig.h"
#include "ConcurrTrnspAct_ControlFractionValve.h"
#include "ConcurrTrnspAct_MoveToPos.h"
#include "ConcurrTrnspAct_MoveToolNeedle.h"
#include "ConcurrTrnspAllocationGranted.h"
#include "ConcurrTrnspAsyncNotification.h"
#include "SignalHandle.h"
#include "SignalRegistry.h"
#include "SignalType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds an address from its five fields, which print in the same order as T, R, U, R and C; the
// second R is the row.
ODF_LocationAddress Location(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t column)
{
    ODF_LocationAddress location;
    location.Set(tray, rack, unit, row, column);
    return location;
}
}  // namespace

TEST(ConcurrentTransportRecordsTest, PositionsAndNeedleCommandsPrintTheirFields)
{
    // The needle command is given the values 0 to 7 in constructor order, so two swapped fields
    // would show in the text. The three fields on its last line are not constructor arguments and
    // start at 0.
    const struct
    {
        std::string text;
        std::string expected;
    } cases[] = {
        {TransportPosState().toString(), "PosState=-1, Name='Unknown', TRURC=(" + ODF_LocationAddress().ToString() +
                                             "), Tool=0"},
        {TransportPosState(1, 2, "Vial", Location(1, 2, 1, 3, 4)).toString(),
         "PosState=1, Name='Vial', TRURC=(T=1,R=2,U=1,R=3,C=4), Tool=2"},
        {ZAxisNcbCmd(0, 1, 2, 3, 4, 5, 6, 7).toString(),
         "NCB: SubCmd=QUERYPOS, ZPos_um=1, ZPosBtmSenseLowest_um=2, ZPosBtmSenseFinalRel_um=3\n"
         " Speed_mmps=4, SpeedBtmSense_mmps=5, Current_mA=6, CurrentBtmSense_mA=7\n"
         " ZPosAct_um=0, ZBottom_um=0, FoundBottom=0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);

    // Numbers on both sides of the range 1 to 5 take the query's name. This covers the text only:
    // the needle job itself runs sub-command 9 as a home move.
    const struct
    {
        int32_t subCmd;
        const char* name;
    } names[] = {{-1, "QUERYPOS"}, {0, "QUERYPOS"}, {1, "HOMEPOS"}, {2, "MOVETOZPOS"}, {3, "MOVETOZPOS_RELTOTOP"},
                 {4, "MOVETOZPOSABOVEBOTTOM_RELTOTOP"}, {5, "MOVETOZPOSABOVEBOTTOM_RELTOBOTTOM"}, {6, "QUERYPOS"}};
    for (const auto& c : names)
        EXPECT_STREQ(ZAxisNcbCmd::subCmdName(c.subCmd), c.name) << c.subCmd;
}

TEST(ConcurrentTransportRecordsTest, JobIdsFollowOneAnotherAcrossTheTypesAndTravelAsTheEventParameter)
{
    // The three actions have different types but must draw from one counter, so no other action
    // may be created between these statements, or the +1 and +2 below would not hold.
    SignalHandle<ConcurrentTransportAction> first(new ConcurrTrnspAct_Allocate(1, 0, false, -1, -1));
    SignalHandle<ConcurrentTransportAction> second(new ConcurrTrnspAct_MoveToolNeedle(0, ZAxisNcbCmd()));
    SignalHandle<ConcurrentTransportAction> third(new ConcurrentTransportAction(ConcurrentTransportAction::KIND_INIT,
                                                                                "Init startup"));
    EXPECT_GT(first->JobID, 1000);
    EXPECT_EQ(second->JobID, first->JobID + 1);
    EXPECT_EQ(third->JobID, first->JobID + 2);
    EXPECT_EQ(third->getParam(), third->JobID);
    // An action of the base type carries the name given to its constructor, while the derived
    // actions checked below answer with their type name.
    EXPECT_STREQ(third->name(), "Init startup");
    EXPECT_EQ(third->getActionCode(), 6);
}

TEST(ConcurrentTransportRecordsTest, ActionsPrintTheirParametersAndResults)
{
    // The handles 1001 to 1006 differ from action to action, so a text that picked up another
    // action's handle would not match.
    auto* allocation = new ConcurrTrnspAct_Allocate(2, 1005, true, 77, 12);
    auto* valve = new ConcurrTrnspAct_ControlFractionValve(1001, true, false);
    auto* move = new ConcurrTrnspAct_MoveToPos(1002, true, TransportPosState(3, 1, "Wash", Location(1, 1, 1, 1, 1)),
                                               CTALP("Home", 5), nullptr);
    auto* needle = new ConcurrTrnspAct_MoveToolNeedle(1003, ZAxisNcbCmd(2, -2000, 0, 500, -1, -1, -1, -1));
    // None of these three arguments appears in the printed parameters: the action prints handle=0
    // and nothing after the JobID.
    auto* config = new ConcurrTrnspAct_ClientConfig(-1000, "FracCol_Cosy", 4);
    auto* calib = new ConcurrTrnspAct_CalibCmd(1004, CalibCmd(8, 3, 1, 2, 1, 4, 0, 0));
    // Results are set by hand to values other than their defaults, so that the text proves it
    // prints the fields; calibDefault covers the untouched ones.
    calib->Hit = true;
    calib->CalibState = 3;
    calib->CalibTranslationUpdateResult = -2;
    // Built from a default CalibJob, whose command must print like CalibCmd(0, 0, 0, -1, 0, 0, 0,
    // 0): the fourth value is -1, not 0.
    auto* calibDefault = new ConcurrTrnspAct_CalibCmd(1006, std::make_unique<CalibJob>());
    std::vector<SignalHandle<ConcurrentTransportAction>> actions;
    // The handles in the vector keep the actions for the rest of the test, while the tables below
    // use the plain pointers.
    for (ConcurrentTransportAction* action :
         std::initializer_list<ConcurrentTransportAction*>{allocation, valve, move, needle, config, calib, calibDefault})
    {
        action->ClientID = "C9";
        actions.emplace_back(action);
    }
    // Takes the JobID from the action, since the counter's value depends on how many actions
    // earlier tests created. The handle is passed in, so it is still checked independently.
    auto base = [](ConcurrentTransportAction* action, int32_t handle) {
        return "ClientID=C9, handle=" + std::to_string(handle) + ", JobID=" + std::to_string(action->JobID);
    };
    const struct
    {
        ConcurrentTransportAction* action;
        std::string params;
        int32_t kind;
    } cases[] = {
        {allocation,
         base(allocation, 1005) +
             ", Job=2, Client handle=1005, SilentDenial 1, Notify PID=77, ClientPID_Alternative=12",
         1},
        {valve, base(valve, 1001) + ", SetNotQuery=1, ValveCollectMode=0", 4},
        {move,
         base(move, 1002) + ", SetNotQuery=1, CTALP=(PosState=3, Name='Wash', TRURC=(T=1,R=1,U=1,R=1,C=1), Tool=1)," +
             "UM='Home',UP1=5, DoNotCloseFCValve=0",
         2},
        {needle,
         base(needle, 1003) + " Cmd:    " + needle->Cmd.toString() + " Result: " + needle->Result.toString(), 3},
        {config, base(config, 0), 0},
        {calib,
         base(calib, 1004) + " CalibCmd=(" + CalibCmd(8, 3, 1, 2, 1, 4, 0, 0).toString() + "), Hit=1, CMR=(" +
             CMR().toString() + "), CalibState=3 CalibTranslationUpdateResult=-2",
         5},
        {calibDefault,
         base(calibDefault, 1006) + " CalibCmd=(" + CalibCmd(0, 0, 0, -1, 0, 0, 0, 0).toString() + "), Hit=0, CMR=(" +
             CMR().toString() + "), CalibState=0 CalibTranslationUpdateResult=0",
         5},
    };
    // The description is the type name, a colon and the same parameter text, so a change to
    // printParams changes both.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.action->name());
        EXPECT_EQ(c.action->printParams(""), c.params);
        EXPECT_EQ(c.action->describe(), c.action->getType().getName() + std::string(": ") + c.params);
        EXPECT_EQ(c.action->getActionCode(), c.kind);
        EXPECT_STREQ(c.action->name(), c.action->getType().getName());
    }

    // Replies 0 to 3 and 1000 have names. Both 4, just past the named run, and 29600 fall back to
    // NO_TEXT_DEFINED.
    const struct
    {
        int32_t reply;
        const char* text;
    } results[] = {{0, "RA_DONE"}, {1, "RE_INTERRUPTED"}, {2, "RE_ABORTED"}, {3, "RE_DEPENDENT_ACTION_FAILED"},
                   {4, "NO_TEXT_DEFINED"}, {1000, "RE_CMD_FAILED"}, {29600, "NO_TEXT_DEFINED"}};
    for (const auto& c : results)
    {
        // One action takes all the replies in turn, so the text must follow the latest reply and
        // not stay at the first one asked for.
        valve->setReply(c.reply);
        EXPECT_STREQ(valve->getResultText(), c.text) << c.reply;
    }
}

TEST(ConcurrentTransportRecordsTest, TheTypesAreRegisteredInTheirOrder)
{
    // The names stand in ASCII order, where capitals come before small letters: MoveToPos precedes
    // MoveToolNeedle, and ConcurrentTransportAction comes last.
    const char* names[] = {"ConcurrTrnspAct_Allocate",      "ConcurrTrnspAct_CalibCmd", "ConcurrTrnspAct_ClientConfig",
                           "ConcurrTrnspAct_ControlFractionValve", "ConcurrTrnspAct_MoveToPos",
                           "ConcurrTrnspAct_MoveToolNeedle", "ConcurrTrnspAllocationGranted",
                           "ConcurrTrnspAsyncNotification", "ConcurrentTransportAction"};
    // Runs parallel to names. A new type needs an entry at the same index in both arrays, because
    // the loop takes its length from names alone.
    const uint32_t ids[] = {ConcurrTrnspAct_Allocate::classId(),      ConcurrTrnspAct_CalibCmd::classId(),
                            ConcurrTrnspAct_ClientConfig::classId(),
                            ConcurrTrnspAct_ControlFractionValve::classId(), ConcurrTrnspAct_MoveToPos::classId(),
                            ConcurrTrnspAct_MoveToolNeedle::classId(), ConcurrTrnspAllocationGranted::classId(),
                            ConcurrTrnspAsyncNotification::classId(), ConcurrentTransportAction::classId()};
    for (size_t i = 0; i < std::size(names); ++i)
    {
        SCOPED_TRACE(names[i]);
        const SignalType* type = SignalRegistry::instance().find(ids[i], SignalRegistry::LIST_ALL);
        // Ends the test at a type that is not registered, before the null pointer is used.
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->getName(), names[i]);
        if (i > 0)
        {
            // Ids need only rise, not be consecutive, so other types may be registered in between.
            EXPECT_GT(ids[i], ids[i - 1]);
        }
    }
}

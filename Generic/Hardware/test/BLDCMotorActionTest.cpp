#include "BLDCMotorAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using A = BLDCMotorAction;

TEST(BLDCMotorActionTest, TheFirstActionOfTheProgramHasUmid1000AndEachNextOneMore)
{
    const A first;
    const A second(1, A::INIT);
    EXPECT_EQ(A::FIRST_UMID, first.umid);
    EXPECT_EQ(A::FIRST_UMID + 1, second.umid);
    EXPECT_EQ(second.umid, second.startRecord.umid);
    EXPECT_EQ("INIT", second.endRecord.text1);
}

TEST(BLDCMotorActionTest, ActionsBuiltOnSeveralThreadsAtOnceNeverShareAUmid)
{
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 2000;
    std::vector<std::vector<int32_t>> umids(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back([&umids, t] {
            for (int i = 0; i < PER_THREAD; ++i)
                umids[t].push_back(std::make_unique<A>(1, A::GET_ACTPOS)->umid);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int32_t> all;
    for (const auto& list : umids)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
    EXPECT_EQ(static_cast<size_t>(THREADS * PER_THREAD), all.size());
}

TEST(BLDCMotorActionTest, JobNamesAndResultTexts)
{
    EXPECT_STREQ("MOVE_RELATIVE", A::jobName(0));
    EXPECT_STREQ("GET_ACTPOS", A::jobName(4));
    EXPECT_STREQ("DENY_OPSEQ_CMD", A::jobName(26));
    EXPECT_STREQ("undefined", A::jobName(27));
    EXPECT_STREQ("undefined", A::jobName(-1));
    const std::pair<int32_t, const char*> texts[] = {
        {0, "RA_DONE"},
        {2, "RE_ABORTED"},
        {4, "NO_TEXT_DEFINED"},
        {5, "RE_BLOCKED_OR_ENCODER_FAILED"},
        {15, "RE_CONCURRENCY"},
        {18, "RE_INDEXSEARCH_FAILED_FINAL"},
        {19, "RE_UNKNOWN"},
        {1000, "RE_UNEXPECTED_BLOCKED"},
        {1002, "RE_POSITION_DEVIATION"},
        {1007, "RE_OVER_CURRENT"},
        {1008, "RE_UNKNOWN"},
        {-1, "RE_UNKNOWN"},
    };
    for (const auto& [code, text] : texts)
        EXPECT_STREQ(text, A::resultText(code)) << code;
}

TEST(BLDCMotorActionTest, TheDescriptionShowsTheMoveConfigurationOnlyForMoves)
{
    A move(1, A::MOVE_ABSOLUTE, 5000, 100, 1250, 0);
    const std::string moveText = move.describe();
    EXPECT_EQ(0u, moveText.find("BLDCMotorAction: MotorId=1, Job=MOVE_ABSOLUTE, Pos_Cnts=5000cnts, "
                                "Speed_CntsPerMs=100cnts/ms, Current_mA=1250, Set3 =0\nTrans. mon. conf.=ExpectBlocking=0"))
        << moveText;
    EXPECT_NE(std::string::npos, moveText.find("\nResult=BLDCMD_TM_RESFL_NONE, EncoderVal=0\n"));
    EXPECT_NE(std::string::npos, moveText.find("\nTrans. mon. conf. act="));
    EXPECT_NE(std::string::npos, moveText.find("\nCont. mon state="));

    A name(2, A::DRIVEOBJECTNAME_SET);
    name.driveObjectName = "Gripper";
    EXPECT_EQ("BLDCMotorAction: MotorId=2, Job=DRIVEOBJECTNAME_SET, Pos_Cnts=0cnts, Speed_CntsPerMs=-1cnts/ms, "
              "Current_mA=-1, Set3 =-1\nResult=BLDCMD_TM_RESFL_NONE, EncoderVal=0\nDriveObjectName='Gripper'\n",
              name.describe());
}
}  // namespace

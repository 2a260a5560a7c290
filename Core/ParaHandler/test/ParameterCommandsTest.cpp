#include "FileSystemForcedLines.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "OSUtilReceive.h"
#include "SignalHandle.h"
#include "ParameterHandlerTestSupport.h"

namespace
{
using Strings = std::vector<std::string>;

class ParameterCommandsTest : public ParameterHandlerFixture
{
};

TEST_F(ParameterCommandsTest, TheHandlersOwnCommandsAnswerAsTheirActionsSay)
{
    const struct
    {
        const char* line;
        const char* answer;
    } cases[] = {
        {"PARA:HOME", "RE 00309 PARA:HOME"},
        {"PARA:AHOM", "RE 00309 PARA:AHOM"},
        {"~PARA:DUMY", "RE 00309 ~PARA:DUMY"},
        {"~PARA:DEF \"~TESTPAR1 4\",1,2", "RE 00309 ~PARA:DEF \"~TESTPAR1 4\",1,2"},
        {"~PARA:DUMP \"~NOPE\"", "RE 00313 ~PARA:DUMP \"~NOPE\""},
        {"~PARA:MANDISTRI \"x\",\"~TESTPAR1\"", "RE 00502 ~PARA:MANDISTRI \"x\",\"~TESTPAR1\""},
        {"~PARA:MANDISTRI \"A\",\"~TESTPAR1\"", "RA 00000 ~PARA:MANDISTRI \"A\",\"~TESTPAR1\""},
        {"~PARA:POP \"list\",\"~NOPE,~NEITHER\",0", "RA 00000 ~PARA:POP \"list\",\"~NOPE,~NEITHER\",0"},
        {"PARA:MOD?", "RA 00000 PARA:MOD 0"},
        {"PARA:MOD 1", "RA 00000 PARA:MOD 1"},
        {"PARA:MOD?", "RA 00000 PARA:MOD 1"},
        {"PARA:MOD 0", "RA 00000 PARA:MOD 0"},
        {"PARA:MOD?", "RA 00000 PARA:MOD 0"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.answer, Ask(each.line)) << each.line;
    EXPECT_TRUE(owner->Received().empty());
}

TEST_F(ParameterCommandsTest, ADistributionCommandSendsTrigger47ForAllInAnyCaseAnd48Otherwise)
{
    outputs.Clear();
    EXPECT_EQ("RA 00000 ~PARA:DIST \"all\"", Ask("~PARA:DIST \"all\""));
    EXPECT_EQ("RA 00000 ~PARA:DIST \"home\"", Ask("~PARA:DIST \"home\""));
    EXPECT_EQ("RA 00000 ~PARA:DIST \"ALL\"", Ask("~PARA:DIST \"ALL\""));
    EXPECT_EQ((std::vector<int32_t>{47, 48, 47}), outputs.Triggers());
}

TEST_F(ParameterCommandsTest, TheStartEndsWithTrigger47AndTheFirstDistributionEndsWith49Then50)
{
    EXPECT_EQ((std::vector<int32_t>{47}), outputs.Triggers());
    DistributeAll();
    EXPECT_EQ((Strings{"~TESTPAR1 3", "~TESTSYS 5", "pattern ~TESTTT 1 x4"}), owner->Received());
    EXPECT_EQ((std::vector<int32_t>{47, 49, 50}), outputs.Triggers());
    DistributeAll();
    EXPECT_EQ((std::vector<int32_t>{47, 49, 50, 49}), outputs.Triggers());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(ParameterCommandsTest, TheHomeDistributionSkipsParametersManagedWithoutAnalysisDistribution)
{
    EXPECT_EQ("RA 00000 ~PARA:MANDISTRI \"ar\",\"~testpar1\"", Ask("~PARA:MANDISTRI \"ar\",\"~testpar1\""));
    Distribute(0);
    EXPECT_EQ((Strings{"pattern ~TESTTT 1 x4"}), owner->Received());
    // A forced distribution still reaches it.
    owner->Clear();
    DistributeAll();
    EXPECT_EQ((Strings{"~TESTPAR1 3", "~TESTSYS 5", "pattern ~TESTTT 1 x4"}), owner->Received());
}

TEST_F(ParameterCommandsTest, TheDumpLineShowsCategoryStorageTokenValuesAndStacks)
{
    EXPECT_EQ("RA 00000 ~TESTPAR1 7", Ask("~TESTPAR1 7"));
    EXPECT_EQ("RA 00000 ~PARA:DUMP \"CATEGORY=1, STORAGE=2, TOK=20901, SETPNT='~TESTPAR1 7', fd='~TESTPAR1 3', "
              "stack able=YES, ctxt-Stack :---\n, list-Stack :\"",
              Ask("~PARA:DUMP \"~testpar1\""));
    EXPECT_EQ("RA 00000 ~PARA:DUMP \"CATEGORY=2, STORAGE=0, TOK=20911, SETPNT='~TESTSYS 5', fd='~TESTSYS 5', "
              "stack able=NO, ctxt-Stack :---\n, list-Stack :\"",
              Ask("~PARA:DUMP \"~TESTSYS\""));
}

TEST_F(ParameterCommandsTest, TimeTableAbleListsTheTimeTableAbleParametersAndThe19Instructions)
{
    FileSystemForcedLines lines;
    EXPECT_EQ("RA 00000 ~TT:ABLE", Ask("~TT:ABLE"));
    const Strings written = lines.Get();
    ASSERT_EQ(22u, written.size());
    EXPECT_EQ("TT-Able parameters:", written[0]);
    EXPECT_EQ("~TESTTT <inout:int>", written[1]);
    EXPECT_EQ("TT-Able instructions:", written[2]);
    EXPECT_EQ("PREP", written[3]);
    EXPECT_EQ("PPMP:TIME <inout:TorvilanPumpTime>[<inout:TorvilanPumpFlow>]", written[21]);
}

// A registration after the registration phase waits in the queue and ends in a panic once the
// handler receives everything.
TEST_F(ParameterCommandsTest, ALateRegistrationPanics)
{
    RunInBlock(block, [] {
        ParameterHandler::registerParameter(&ParameterTestData::TESTPAR1, "ParaTestOwner", nullptr, false, -1);
    });
    Settle();
    EXPECT_EQ((Strings{"Parameter registration not allowed now!"}), panics.Texts());
}

// A set command that reaches the handler during the start, before the parameters have their setpoints
// (INIT phase 5), waits in its queue until INIT phase 6 and is then applied like any other.
class EarlyCommandTest : public ParameterHandlerFixture
{
protected:
    void AfterInitPhase(int32_t phase) override
    {
        if (phase != 4)
            return;
        auto* early = new InstructionSignal("~TESTPAR1 7");
        early->setNoAnswer(1);
        OSUtil::Send(early, Parser::getPid());
        // The Parser handles its instructions in order: once it has answered this one, it has passed the
        // set command on to the handler.
        EXPECT_EQ("RA 00000 ~DEC", AnswerLineOf("~DEC"));
    }

    static std::string AnswerLineOf(const std::string& line)
    {
        auto* instruction = new InstructionSignal(line);
        OSUtil::Send(instruction, Parser::getPid());
        SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS);
        return answer != nullptr ? AnswerLine(*answer) : "no answer";
    }
};

TEST_F(EarlyCommandTest, ASetCommandBeforeTheSetpointsWaitsForTheLastPhaseAndIsThenApplied)
{
    // The owner verifies the value before the handler takes it.
    EXPECT_TRUE(WaitUntil([&] { return Ask("~TESTPAR1?") == "RA 00000 ~TESTPAR1 7"; }));
    EXPECT_EQ(Strings{}, panics.Texts());
}

class ParameterKindTest : public ParameterHandlerFixture
{
protected:
    std::vector<const ParameterDescription*> Descriptions() const override { return {&ARRAY}; }

    static inline const ParameterDescription ARRAY = {
        ParameterDescription::KIND_ARRAY, ParameterDescription::CATEGORY_HOME, 0, 0, 2,
        {{1, "~TESTARR <inout:int>", 0x400, 20931}, {2, "~TESTARR? <out:int>", 0x1, 20932}, {}, {}}, 2, nullptr};
};

TEST_F(ParameterKindTest, AParameterOfAnotherKindThanBasicPanicsAndRegistersNothing)
{
    EXPECT_EQ((Strings{"ARRAY and LIST parameters not implemented yet!"}), panics.Texts());
    EXPECT_EQ("RE 00503 ~TESTARR?", Ask("~TESTARR?"));
}
}  // namespace

#include "ParameterHandlerTestSupport.h"
#include "ParameterRegistrationSignals.h"
#include "RunTimerNotificationSignal.h"
#include "FunctionProcess.h"
#include "ParameterHandlerSignals.h"

#include <set>

namespace
{
using Strings = std::vector<std::string>;

class ParameterValuesTest : public ParameterHandlerFixture
{
protected:
    // A set command from inside the system (origin internal), answered to the block's test process.
    int32_t SetInternally(int32_t token, int32_t value)
    {
        int32_t code = -1;
        RunInBlock(block, [&] {
            TotabSignal* command = nullptr;
            int32_t error = 0;
            if (!parser->instrParse("~TESTPAR1 " + std::to_string(value), command, error))
                return;
            command->setToken(token);
            command->setOriginInternal();
            OSUtil::Send(command, handler->GetPid());
            SignalHandle<TotabSignal> answer = ReceiveSignal<TotabSignal>(5000);
            if (answer != nullptr)
                code = answer->getReplyCode();
        });
        return code;
    }
};

TEST_F(ParameterValuesTest, ASetIsVerifiedByItsOwnerAndAnsweredWithTheOwnersCode)
{
    EXPECT_EQ("RA 00000 ~TESTPAR1 7", Ask("~TESTPAR1 7"));
    EXPECT_EQ((Strings{"~TESTPAR1 7"}), owner->Received());
    EXPECT_EQ("RA 00000 ~TESTPAR1 7", Ask("~TESTPAR1?"));

    owner->replyCode = 521;
    EXPECT_EQ("RE 00521 ~TESTPAR1 9", Ask("~TESTPAR1 9"));
    EXPECT_EQ("RA 00000 ~TESTPAR1 7", Ask("~TESTPAR1?")) << "a refused value changes nothing";
}

TEST_F(ParameterValuesTest, AParameterWhoseOwnerUnregisteredAnswers312)
{
    RunInBlock(block, [] { ParameterHandler::unregisterParameter(&ParameterTestData::TESTPAR1, 20901, "ParaTestOwner"); });
    EXPECT_EQ("RE 00312 ~TESTPAR1 7", Ask("~TESTPAR1 7"));
    EXPECT_TRUE(owner->Received().empty());
    EXPECT_EQ("RA 00000 ~TESTPAR1 3", Ask("~TESTPAR1?")) << "the parameter stays registered with its value";
}

TEST_F(ParameterValuesTest, AHostSetValueSurvivesARestartAndAnInternalOneDoesNot)
{
    EXPECT_EQ("RA 00000 ~TESTPAR1 7", Ask("~TESTPAR1 7"));
    Restart();
    EXPECT_EQ("RA 00000 ~TESTPAR1 7", Ask("~TESTPAR1?"));

    EXPECT_EQ(0, SetInternally(20901, 8));
    EXPECT_EQ("RA 00000 ~TESTPAR1 8", Ask("~TESTPAR1?"));
    Restart();
    EXPECT_EQ("RA 00000 ~TESTPAR1 7", Ask("~TESTPAR1?"));
}

TEST_F(ParameterValuesTest, DefaultsAreAnsweredAfterTheLastOwnerAnswerWithTrigger51AndStored)
{
    EXPECT_EQ("RA 00000 ~TESTPAR1 7", Ask("~TESTPAR1 7"));
    EXPECT_EQ("RA 00000 ~TESTSYS 6", Ask("~TESTSYS 6"));
    owner->Clear();
    outputs.Clear();
    EXPECT_EQ("RA 00000 PARA:DFLT", Ask("PARA:DFLT"));
    EXPECT_EQ((Strings{"~TESTPAR1 3", "pattern ~TESTTT 1 x4"}), owner->Received()) << "category 1 only";
    EXPECT_EQ((std::vector<int32_t>{51}), outputs.Triggers());
    EXPECT_EQ("RA 00000 ~TESTPAR1 3", Ask("~TESTPAR1?"));
    EXPECT_EQ("RA 00000 ~TESTSYS 6", Ask("~TESTSYS?"));

    EXPECT_EQ("RA 00000 PARA:RSET", Ask("PARA:RSET"));
    EXPECT_EQ("RA 00000 ~TESTSYS 5", Ask("~TESTSYS?")) << "a reset also restores category 2";
    Restart();
    EXPECT_EQ("RA 00000 ~TESTPAR1 3", Ask("~TESTPAR1?"));
    EXPECT_EQ("RA 00000 ~TESTSYS 5", Ask("~TESTSYS?"));
}

// A reset whose distributions are all skipped still stores the defaults and is answered at once.
TEST_F(ParameterValuesTest, ADefaultsResetWithoutAnyDistributionIsAnsweredAtOnceAndStillStored)
{
    EXPECT_EQ("RA 00000 ~TESTPAR1 7", Ask("~TESTPAR1 7"));
    EXPECT_EQ("RA 00000 ~PARA:MANDISTRI \"ar\",\"~TESTPAR1\",\"~TESTTT\"",
              Ask("~PARA:MANDISTRI \"ar\",\"~TESTPAR1\",\"~TESTTT\""));
    owner->Clear();
    outputs.Clear();
    EXPECT_EQ("RA 00000 PARA:DFLT", Ask("PARA:DFLT"));
    EXPECT_TRUE(owner->Received().empty());
    EXPECT_EQ((std::vector<int32_t>{51}), outputs.Triggers());
    Restart();
    EXPECT_EQ("RA 00000 ~TESTPAR1 3", Ask("~TESTPAR1?"));
}

TEST_F(ParameterValuesTest, ValueChangesAreLoggedWithTheirSecondsOnlyDuringARun)
{
    EXPECT_EQ("RA 00000 ~TESTPAR1 4", Ask("~TESTPAR1 4"));
    const size_t before = diag->entries("ACHG").size();
    auto* start = new RunTimerAnalysisStartSignal(0, 0, 0, 0, 0, 0, 0, 0);
    start->setStartTicks(OSUtil::GetMsTicks64());
    ToHandler(start);
    EXPECT_EQ("RA 00000 ~TESTPAR1 5", Ask("~TESTPAR1 5"));
    ToHandler(new RunTimerAnalysisStopSignal(0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ("RA 00000 ~TESTPAR1 6", Ask("~TESTPAR1 6"));
    const Strings entries = diag->entries("ACHG");
    ASSERT_EQ(before + 2, entries.size());
    EXPECT_EQ("", entries[before]) << "the run start's empty entry";
    EXPECT_EQ("0,~TESTPAR1 5", entries[before + 1]);
}

// A time-table-able parameter whose owner verifies by signal: the owner judges the value and the
// handler takes it over without sending the command itself.
class ExplicitVerifyTest : public ParameterHandlerFixture
{
protected:
    void MakeOwners() override
    {
        auto made = std::make_unique<ParameterOwner>("ParaTestOwner", Descriptions(), true);
        owner = made.get();
        owners.push_back(std::move(made));
        owners.push_back(std::make_unique<StandInProcess>("RunTimer"));
    }
};

TEST_F(ExplicitVerifyTest, TheOwnersVerdictDecidesAndTheValueIsTakenOver)
{
    EXPECT_EQ("RA 00000 ~TESTTT 4", Ask("~TESTTT 4"));
    EXPECT_EQ((Strings{"verify ~TESTTT 4"}), owner->Received());
    EXPECT_EQ("RA 00000 ~TESTTT 4", Ask("~TESTTT?"));
    owner->replyCode = 530;
    EXPECT_EQ("RE 00530 ~TESTTT 5", Ask("~TESTTT 5"));
    EXPECT_EQ("RA 00000 ~TESTTT 4", Ask("~TESTTT?"));
    // A parameter that is not time-table-able still gets the command itself.
    owner->replyCode = 0;
    EXPECT_EQ("RA 00000 ~TESTPAR1 6", Ask("~TESTPAR1 6"));
    EXPECT_EQ((Strings{"verify ~TESTTT 4", "verify ~TESTTT 5", "~TESTPAR1 6"}), owner->Received());
}
}  // namespace

namespace
{
// A Parser that answers the requests for non-volatile blocks late, as a busy one does: each request comes
// back to it 200 ms later (by then it has gone on to its own part of the INIT phase), as from its sender.
class LateAllocatingParser : public Parser
{
public:
    ~LateAllocatingParser() override { EXPECT_TRUE(WaitUntil([&] { return AllResent(); }, "the late requests")); }
    // Whether every request held back has come back to the parser (the test's thread asks).
    bool AllResent() const
    {
        return std::all_of(resends.begin(), resends.end(), [](const auto& resend) { return resend->Finished(); });
    }
    void sigHandler(SigBase* signal) override
    {
        if (signalCast<AllocParamNVSignal>(signal) != nullptr && deferred.insert(signal).second)
        {
            const int32_t self = GetPid();
            const int32_t sender = signal->getSender();
            resends.push_back(std::make_unique<FunctionProcess>("LateParserResend", [signal, self, sender] {
                OSUtil::Delay(200);
                OSUtil::SendAs(signal, self, sender);
            }));
            return;
        }
        Parser::sigHandler(signal);
    }

private:
    std::set<SigBase*> deferred;
    std::vector<std::unique_ptr<FunctionProcess>> resends;
};

// Records how many non-volatile blocks are allocated when INIT 4 has ended.
class ParameterAllocationTest : public ParameterHandlerFixture
{
protected:
    std::unique_ptr<Parser> MakeParser() const override { return std::make_unique<LateAllocatingParser>(); }
    void AfterInitPhase(int32_t phase) override
    {
        if (phase == 4)
            blocksAtTheEndOfInit4 = nvStore.BlockCount();
    }
    size_t blocksAtTheEndOfInit4 = 0;
};
} // namespace

// The non-volatile memory takes no allocation after INIT 4 (another core may close it as soon as it is in
// INIT 5): every parameter's block is allocated when the handler ends INIT 4, also when the Parser's
// answers to its requests come late.
TEST_F(ParameterAllocationTest, EveryParametersBlockIsAllocatedWhenInit4Ends)
{
    ASSERT_TRUE(WaitUntil([&] { return static_cast<LateAllocatingParser&>(*parser).AllResent(); }));
    Settle();
    EXPECT_GT(blocksAtTheEndOfInit4, 0u);
    EXPECT_EQ(nvStore.BlockCount(), blocksAtTheEndOfInit4);
}

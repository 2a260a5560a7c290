#include "CosyEndSignal.h"
#include "CosyManager.h"
#include "MoccaBusFakes.h"
#include "MoccaMessageHandler.h"
#include "PopSignal.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

constexpr uint16_t FIRST_STAMP = 7;
constexpr uint32_t STAMP_TIME = 1000;

// The handshake in a block of its own with a Parser for its commands and collectors for the router,
// the run timer (which answers stamps from 7 on, at calendar second 1000), the parameter handler (which
// returns the context signals), the misc base, the Mocca process, the event controller (which records
// the triggers; its fake accepts the commands it is given) and the repeater, through the INIT phases 1 and 2.
class MoccaMessageHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        block = OSUtil::CreateBlock("HandshakeTestBlock", 0, "", true);
        diag.reset();  // the block has one diagnosis process at a time
        diag = std::make_unique<DiagTestReceiver>(block);
        RunInBlock(block, [&] {
            core = std::make_unique<CoreConfiguration>("HandshakeTestCore");
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            for (const char* name : {"AnaChannelRouter", "RunTimer", "ParameterHandler", "DynamicMiscBase",
                                     "MoccaProcess", "EventControllerFake", "AnalysisRepeater"})
                fakes.push_back(std::make_unique<Collector>(name));
            RunTimer().answer = [this](SigBase* signal) { return AnswerStamp(signal); };
            Parameters().answer = [](SigBase* signal) {
                if (signalCast<PushSignal>(signal) == nullptr)
                    return false;
                signal->ReturnToSender();
                return true;
            };
            // It answers as the controller.
            EventControllerFake().answer = [this](SigBase* signal) {
                auto* command = signalCast<TotabSignal>(signal);
                if (command == nullptr)
                    return false;
                command->setReplyCode(0);
                OSUtil::SendAs(command, command->getSender(), eventController->GetPid());
                return true;
            };
            // The block's controller takes the triggers and hands everything else to its fake, as sent.
            eventController = std::make_unique<RecordingEventController>(outputs);
            eventController->onSignal = [this](SigBase* signal) {
                OSUtil::SendAs(signal, EventControllerFake().GetPid(), signal->getSender());
            };
            handler = std::make_unique<MoccaMessageHandler>(true);
            AppProcess::SetInitSignal(nullptr);
            parser->Start();
            for (auto& fake : fakes)
                fake->Start();
            eventController->Start();
            handler->Start();
            runInitPhase(1, initSignal);
            Parser::registerSyntaxList(MoccaCommandTable::rowCount(), MoccaCommandTable::rows());
            runInitPhase(2, initSignal);
        });
    }
    void TearDown() override
    {
        handler.reset();
        // It leaves the block's map from the block, before the fake it hands signals to.
        RunInBlock(block, [&] { eventController.reset(); });
        fakes.clear();
        parser.reset();
        initSignal->free();
        core.reset();
        OSUtil::KillBlock(block);
    }

    bool AnswerStamp(SigBase* signal)
    {
        if (auto* create = signalCast<CreateAnalysisStampSignal>(signal))
            create->setAnswer(nextStamp++, STAMP_TIME);
        else if (signalCast<ClearAnalysisStampSignal>(signal) != nullptr && holdClear)
        {
            heldClear = signal;
            return true;
        }
        else if (signalCast<EventSignal>(signal) != nullptr && heldClear != nullptr)
        {
            // The release: the held clear goes back.
            signal->free();
            signal = heldClear;
            heldClear = nullptr;
        }
        else if (signalCast<SetAnalysisStampSignal>(signal) == nullptr &&
                 signalCast<ClearAnalysisStampSignal>(signal) == nullptr)
            return false;
        signal->ReturnToSender();
        return true;
    }
    // Returns a clear that the run timer holds.
    void ReleaseClear() { OSUtil::Send(new EventSignal('I', 0, 0, 0, false), RunTimer().GetPid()); }

    Collector& Router() { return *fakes[0]; }
    Collector& RunTimer() { return *fakes[1]; }
    Collector& Parameters() { return *fakes[2]; }
    Collector& MiscBase() { return *fakes[3]; }
    Collector& Mocca() { return *fakes[4]; }
    Collector& EventControllerFake() { return *fakes[5]; }

    // The answer line of an instruction from a host command unit.
    std::string Ask(const std::string& line)
    {
        std::string result = "no answer";
        RunInBlock(block, [&] {
            auto* instruction = new InstructionSignal(line);
            instruction->setOccupyCheck(1);
            OSUtil::Send(instruction, Parser::getPid());
            SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(5000);
            if (answer != nullptr)
                result = std::to_string(answer->getReplyCode()) + " " + answer->getReplyText();
        });
        return result;
    }
    // The state, module count and counter after everything sent before is handled.
    std::string Moca()
    {
        const std::string answer = Ask("ACT:~MOCA?");
        const std::string head = "0 ACT:~MOCA ";
        return answer.rfind(head, 0) == 0 ? answer.substr(head.size()) : answer;
    }

    void Event(int32_t number) { OSUtil::Send(new EventSignal('I', number, 0, 0, false), handler->GetPid()); }
    void Message(uint16_t type, int32_t value = 0, uint16_t extra = 0)
    {
        OSUtil::Send(new AnaChannelSignal(type, value, extra), handler->GetPid());
    }
    void Node(uint32_t kind, uint32_t node, uint32_t attributes = 0x20)
    {
        OSUtil::Send(NodeEvent(kind, node, attributes), handler->GetPid());
    }

    // Waits until the fake has seen exactly what is expected (since its last Forget), then forgets.
    void Expect(Collector& fake, const Strings& expected)
    {
        (void)WaitUntil([&] { return fake.Seen().size() >= expected.size(); });
        EXPECT_EQ(fake.Seen(), expected) << "at " << fake.GetName();
        fake.Forget();
    }
    // The triggers since the last call.
    std::vector<int32_t> Triggers()
    {
        std::vector<int32_t> triggers = outputs.Triggers();
        outputs.Clear();
        return triggers;
    }
    // Waits until the triggers since the last call are as many as expected, then compares them: the
    // handler sends some only once an answer it waits for has come from another process.
    void ExpectTriggers(const std::vector<int32_t>& expected)
    {
        (void)WaitUntil([&] { return outputs.Triggers().size() >= expected.size(); });
        EXPECT_EQ(Triggers(), expected);
    }
    Strings StateLog() { return diag->entries("MOCA"); }

    PanicRecorder panics;
    MoccaOutputs outputs;
    int32_t block = 0;
    std::unique_ptr<DiagTestReceiver> diag;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::vector<std::unique_ptr<Collector>> fakes;
    std::unique_ptr<RecordingEventController> eventController;
    std::unique_ptr<MoccaMessageHandler> handler;
    std::atomic<uint16_t> nextStamp{FIRST_STAMP};
    // Whether the run timer holds a clear until it is released; the one it holds (its own thread's).
    std::atomic<bool> holdClear{false};
    SigBase* heldClear = nullptr;
};

TEST_F(MoccaMessageHandlerTest, ASingleModuleGoesThroughEveryPhaseAtOnce)
{
    EXPECT_EQ("\"Idle\",0,1,0", Moca());
    Event(3);
    EXPECT_EQ("\"WRdy\",6,1,1", Moca());
    Expect(Router(), {"Ana 1,1000,7"});
    Expect(RunTimer(), {"CreateAnalysisStampSignal"});
    Expect(Parameters(), {"PushSignal"});
    Expect(Mocca(), {"Event I21"});
    ExpectTriggers({25, 16});

    Event(7);
    EXPECT_EQ("\"Ana \",3,1,1", Moca());
    Expect(Router(), {"Ana 20,0,0", "Ana 6,0,0"});
    Expect(RunTimer(), {"Clock start analysis"});
    ExpectTriggers({17, 18});

    // The main list is started; without a sequencer in this block its end never comes.
    Event(1);
    EXPECT_EQ("\"Ana \",3,1,1", Moca());
    EXPECT_EQ(1u, handler->getAnalysisCounter());
    ExpectTriggers({27});

    Event(9);  // done outside PEnd and RAna: nothing
    Event(8);
    EXPECT_EQ("\"Ana \",3,1,1", Moca());
    Expect(Parameters(), {"PopSignal"});
    ExpectTriggers({26, 21});

    Event(12);
    EXPECT_EQ("\"Abrt\",5,1,1", Moca());
    Expect(Router(), {"Ana 3,0,0"});
    Expect(RunTimer(), {"Abort 1", "Clear 2"});
    Event(13);
    EXPECT_EQ("\"Idle\",0,1,1", Moca());
    Expect(Router(), {"Ana 23,0,0"});
    Expect(RunTimer(), {"Abort 0"});
    ExpectTriggers({23});
    EXPECT_EQ(StateLog(),
              (Strings{"State,Src,Info", "IEV,Idle,Start", "CAS,Idle,PStr", "IEV,PStr,ParaPush", "CAS,PStr,WRdy",
                       "IEV,WRdy,Ready", "CAS,WRdy,Ana ", "IEV,Ana ,AnaBegin", "IEV,Ana ,CosyStart", "IEV,Ana ,ParaPop",
                       "IEV,Ana ,ParaPopDone", "IEV,Ana ,Abort", "CAS,Ana ,Abrt", "IEV,Abrt,DoneAbort",
                       "CAS,Abrt,Idle"}));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(MoccaMessageHandlerTest, TheMainListStartsInTheSequencerAndOnlyItsEndCompletesIt)
{
    std::unique_ptr<CosyManager> sequencer;
    RunInBlock(block, [&] {
        sequencer = std::make_unique<CosyManager>();
        sequencer->Start();
    });
    Event(3);
    Event(7);
    EXPECT_EQ("\"Ana \",3,1,1", Moca());
    Expect(Router(), {"Ana 1,1000,7", "Ana 20,0,0", "Ana 6,0,0"});
    (void)Triggers();

    // The sequencer knows no list "-2": it raises its error (trigger 1) while the handler notes the
    // start, then the refusal; the analysis waits for the abort.
    Event(1);
    EXPECT_TRUE(WaitUntil([&] { return outputs.Triggers().size() >= 3; }));
    std::vector<int32_t> triggers = Triggers();
    std::sort(triggers.begin(), triggers.end());
    EXPECT_EQ(triggers, (std::vector<int32_t>{1, 27, 28}));
    EXPECT_EQ("\"Ana \",3,1,1", Moca());
    Expect(Router(), {});

    // A list that ran to its end completes this module's main list.
    RunInBlock(block, [&] { OSUtil::Send(new CosyEndSignal(), handler->GetPid()); });
    EXPECT_EQ("\"PEnd\",2,1,1", Moca());
    Expect(Router(), {"Ana 21,0,0"});
    ExpectTriggers({28, 19});
    const Strings log = StateLog();
    EXPECT_EQ(Strings(log.end() - 4, log.end()),
              (Strings{"IEV,Ana ,AnaBegin", "IEV,Ana ,CosyStart", "IEV,Ana ,CosyEnd", "CAS,Ana ,PEnd"}));
    sequencer.reset();
    EXPECT_TRUE(panics.Texts().empty());
}

// The module that starts a single analysis asks the others for a single one, but runs its own main
// list: only the modules that take the request run the analysis as single.
TEST_F(MoccaMessageHandlerTest, ASingleStartRunsTheMainListInTheModuleThatStartsIt)
{
    std::unique_ptr<CosyManager> sequencer;
    RunInBlock(block, [&] {
        sequencer = std::make_unique<CosyManager>();
        sequencer->Start();
    });
    Event(4);
    Expect(Router(), {"Ana 5,1000,7"});
    Event(7);
    EXPECT_EQ("\"Ana \",3,1,1", Moca());
    ExpectTriggers({25, 16, 17, 18});
    Expect(Router(), {"Ana 20,0,0", "Ana 6,0,0"});

    Event(1);
    EXPECT_TRUE(WaitUntil([&] { return outputs.Triggers().size() >= 3; }));
    EXPECT_EQ("\"Ana \",3,1,1", Moca());
    (void)Triggers();
    RunInBlock(block, [&] { OSUtil::Send(new CosyEndSignal(), handler->GetPid()); });
    EXPECT_EQ("\"PEnd\",2,1,1", Moca());
    Expect(Router(), {"Ana 21,0,0"});
    const Strings log = StateLog();
    EXPECT_EQ(Strings(log.end() - 4, log.end()),
              (Strings{"IEV,Ana ,AnaBegin", "IEV,Ana ,CosyStart", "IEV,Ana ,CosyEnd", "CAS,Ana ,PEnd"}));
    sequencer.reset();
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(MoccaMessageHandlerTest, TwoModulesCountEachOthersMessagesThroughASingleAnalysis)
{
    Node(VeltoGenericNetSig::KIND_NEW_NODE, 5);
    EXPECT_EQ("\"Idle\",0,2,0", Moca());
    EXPECT_EQ(diag->entries("CTXTNET"),
              (Strings{"Add/Remve, Node, Flags, Type, Serial, Err", "+ , 5, A---, G7167A, DE123, 0"}));

    const int32_t now = static_cast<int32_t>(OSUtil::GetTime());
    Message(5, now, 9);
    EXPECT_EQ("\"PStr\",1,2,1", Moca());
    Expect(Parameters(), {"PushSignal"});
    Expect(RunTimer(), {"SetAnalysisStampSignal"});
    Expect(Mocca(), {"Event I20"});
    ExpectTriggers({25, 15});

    Message(6);  // the other module is ready before this one reached WRdy
    Event(5);
    EXPECT_EQ("\"WRdy\",6,2,1", Moca());
    Expect(Router(), {"Ana 5,0,0"});
    Event(7);
    EXPECT_EQ("\"Ana \",3,2,2", Moca());
    ExpectTriggers({16, 18});

    Event(1);
    EXPECT_EQ("\"Ana \",3,2,1", Moca());
    Message(21);
    EXPECT_EQ("\"PEnd\",2,2,2", Moca());
    Event(9);
    Message(2);
    EXPECT_EQ("\"Idle\",0,2,2", Moca());
    Expect(Router(), {"Ana 20,0,0", "Ana 6,0,0", "Ana 21,0,0", "Ana 2,0,0"});
    Expect(RunTimer(), {"Clock start analysis", "Clear 1", "Clock stop post-run", "Clock stop analysis"});
    ExpectTriggers({19, 22});
    const Strings log = StateLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "SCS,  1,  1"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "IEV,Ana ,AnaSBegin"), log.end());
    const Strings history = diag->entries("AHIS");
    ASSERT_EQ(3u, history.size());
    EXPECT_EQ("time,type,#of modules,stamp", history[0]);
    EXPECT_EQ(",1, 3, 2,   0", history[1].substr(history[1].find(',')));
    EXPECT_EQ(",0, 1, 2,   0", history[2].substr(history[2].find(',')));
    EXPECT_TRUE(panics.Texts().empty());
}

// The run timer publishes the next stamp when it takes the clear, and a start that the event controller
// accepts makes that stamp current at once: the end of the analysis (trigger 22) is reported, and the
// state asked, only once the run timer has taken the clear, so that a start at once never takes the
// stamp of the analysis that ended.
TEST_F(MoccaMessageHandlerTest, TheEndOfAnAnalysisIsReportedOnlyOnceTheRunTimerHasTakenItsClear)
{
    holdClear = true;
    Node(VeltoGenericNetSig::KIND_NEW_NODE, 5);
    Message(5, static_cast<int32_t>(OSUtil::GetTime()), 9);
    Message(6);
    Event(5);
    Event(7);
    Event(1);
    Message(21);
    EXPECT_EQ("\"PEnd\",2,2,2", Moca());
    Event(9);
    Message(2);
    EXPECT_TRUE(WaitUntil([&] {
        const Strings seen = RunTimer().Seen();
        return std::find(seen.begin(), seen.end(), "Clear 1") != seen.end();
    }));
    const std::vector<int32_t> beforeTheClear = Triggers();
    EXPECT_EQ(std::find(beforeTheClear.begin(), beforeTheClear.end(), 22), beforeTheClear.end());
    ReleaseClear();
    ExpectTriggers({22});
    EXPECT_EQ("\"Idle\",0,2,2", Moca());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(MoccaMessageHandlerTest, NodeChangesAreLoggedAndOnlyAFlaggedOnesCounted)
{
    Node(VeltoGenericNetSig::KIND_NEW_NODE, 5, 0x20 | 0x10 | 0x04 | 0x02);
    Node(VeltoGenericNetSig::KIND_NEW_NODE, 6, 0x10);
    Node(VeltoGenericNetSig::KIND_CONNECTED, 1);
    Node(VeltoGenericNetSig::KIND_UNKNOWN, 7);
    EXPECT_EQ("\"Idle\",0,2,0", Moca());
    // A module leaving while the analysis starts ends it; the count never falls below this module.
    Event(3);
    EXPECT_EQ("\"PStr\",1,2,1", Moca());
    Node(VeltoGenericNetSig::KIND_NODE_GONE, 5);
    EXPECT_EQ("\"Idle\",0,1,1", Moca());
    Node(VeltoGenericNetSig::KIND_NODE_GONE, 5);
    Node(VeltoGenericNetSig::KIND_DISCONNECTED, 1);
    EXPECT_EQ("\"Idle\",0,1,1", Moca());
    Expect(Router(), {"Ana 1,1000,7", "Ana 19,0,0"});
    Expect(RunTimer(), {"CreateAnalysisStampSignal", "Clear 4", "Clock stop analysis"});
    ExpectTriggers({25, 35});
    EXPECT_EQ(diag->entries("CTXTNET"),
              (Strings{"Add/Remve, Node, Flags, Type, Serial, Err", "+ , 5, ARSC, G7167A, DE123, 0",
                       "+ , 6, -R--, G7167A, DE123, 0", "+L, 1, A---, G7167A, DE123, 0",
                       "???, 7, A---, G7167A, DE123, 0", "- , 5, A---, G7167A, DE123, 0",
                       "- , 5, A---, G7167A, DE123, 0", "-L, 1, A---, G7167A, DE123, 0"}));
    const Strings log = StateLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "MOC,PStr,Gone"), log.end());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(MoccaMessageHandlerTest, SurplusMessagesNeverDriveTheCounterBelowZero)
{
    Node(VeltoGenericNetSig::KIND_NEW_NODE, 5);
    Message(1, 0, 9);
    for (int i = 0; i < 3; ++i)
        Message(6);
    Event(5);
    EXPECT_EQ("\"WRdy\",6,2,0", Moca());
    Event(7);
    Message(6);
    EXPECT_EQ("\"WRdy\",6,2,0", Moca());
    const Strings log = StateLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "SCS,  0,  3"), log.end());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(MoccaMessageHandlerTest, RemoteStartsAndTheirRefusalWhileAborting)
{
    OSUtil::Send(new RemoteStartSignal(), handler->GetPid());
    EXPECT_EQ("\"RAna\",4,1,1", Moca());
    OSUtil::Send(new RemoteStartSignal(), handler->GetPid());
    Message(4, 0, 0);
    EXPECT_EQ("\"RAna\",4,1,1", Moca());
    Expect(Router(), {"Ana 4,1000,7", "Ana 4,0,0"});
    Expect(RunTimer(), {"CreateAnalysisStampSignal", "SetAnalysisStampSignal"});
    Event(9);
    EXPECT_EQ("\"Idle\",0,1,1", Moca());
    Expect(Router(), {"Ana 2,0,0"});
    ExpectTriggers({22});

    // An abort in Idle sets the abort flag; a remote start from another module is then refused.
    Event(12);
    Message(4, 1000, 3);
    EXPECT_EQ("\"Abrt\",5,1,1", Moca());
    Expect(Router(), {"Ana 3,0,0"});
    Message(3);
    Message(23);
    EXPECT_EQ("\"Idle\",0,1,1", Moca());
    Expect(RunTimer(), {"Clear 1", "Clock stop post-run", "Clock stop analysis", "Abort 1", "Clear 2", "Abort 0"});
    ExpectTriggers({23});
    const Strings log = StateLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "NRA,Idle,-"), log.end());
}

TEST_F(MoccaMessageHandlerTest, AbortFromAnotherModuleTimeAndRefusedStart)
{
    Message(3);  // in Idle: the decision is sent at once
    Expect(Router(), {"Ana 23,0,0"});
    Expect(Mocca(), {"Event I21"});

    Message(18, 1234);
    Expect(MiscBase(), {"Function 1,1234"});
    OSUtil::Send(new GPFunctionSignal(3, 55, 0, ""), handler->GetPid());
    OSUtil::Send(new GPFunctionSignal(4, 56, 0, ""), handler->GetPid());
    Expect(Router(), {"Ana 18,55,0"});

    Node(VeltoGenericNetSig::KIND_NEW_NODE, 5);
    Message(1, 5000, 11);  // a master time far from this module's clock sets it
    Expect(MiscBase(), {"Function 2,5000"});
    Event(3);  // a start outside Idle is an error (with its trigger 1)
    Message(3);
    EXPECT_EQ("\"Abrt\",5,2,2", Moca());
    EXPECT_EQ(outputs.Events(), Strings{"E11001:0:0"});
    ExpectTriggers({25, 14, 1, 34});
    Node(VeltoGenericNetSig::KIND_NODE_GONE, 5);
    EXPECT_EQ("\"Idle\",0,1,1", Moca());
    ExpectTriggers({36});
}

// Two modules in an analysis: the other module's abort decision overtakes its abort message. It still
// counts once this module aborts, so the abort ends with this module's own decision.
TEST_F(MoccaMessageHandlerTest, AnAbortDecisionThatComesBeforeTheAbortStillCounts)
{
    Node(VeltoGenericNetSig::KIND_NEW_NODE, 5);
    Message(5, static_cast<int32_t>(OSUtil::GetTime()), 9);
    EXPECT_EQ("\"PStr\",1,2,1", Moca());
    Message(23);  // the other module's decision, before its abort message
    Message(3);
    EXPECT_EQ("\"Abrt\",5,2,1", Moca());
    Event(13);
    EXPECT_EQ("\"Idle\",0,2,2", Moca());
    ExpectTriggers({25, 15, 34, 23});
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(MoccaMessageHandlerTest, StrsGoesThroughTheEventControllerAndAStrayReturnIsDropped)
{
    EXPECT_EQ("0 STRS 5", Ask("STRS 5"));
    Expect(EventControllerFake(), {"TotabSignal"});
    // Returned by the event controller without a waiting sender: dropped.
    RunInBlock(block, [&] {
        OSUtil::SendAs(new TotabSignal(10959), handler->GetPid(), eventController->GetPid());
    });
    EXPECT_EQ("\"Idle\",0,1,0", Moca());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(MoccaMessageHandlerTest, AbortStepsAreOnlyLoggedAnUnknownEventPanicsAnUnknownTokenAnswers799)
{
    for (int32_t number : {14, 15, 16, 17})
        Event(number);
    Event(2);
    int32_t code = -1;
    RunInBlock(block, [&] {
        OSUtil::Send(new TotabSignal(10904), handler->GetPid());
        SignalHandle<TotabSignal> answer = ReceiveSignal<TotabSignal>(5000);
        if (answer != nullptr)
            code = answer->getReplyCode();
    });
    EXPECT_EQ(799, code);
    EXPECT_EQ("\"Idle\",0,1,0", Moca());
    EXPECT_EQ(panics.Texts(), Strings{"MoccaMessageHandler::EventSignal"});
    EXPECT_TRUE(Triggers().empty());
}
}  // namespace

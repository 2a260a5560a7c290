#include "CoreConfiguration.h"
#include "DynamicCoreParts.h"
#include "EventSignal.h"
#include "EETagHandler.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "Parser.h"
#include "ProcessTestSupport.h"
#include "RFTagHandler.h"
#include "SignalHandle.h"
#include "TagAccess.h"
#include "TagErrorSig.h"
#include "TraceForced.h"
#include "TagRegisterExtraBlockSig.h"
#include "VersionInfo.h"
#include "TagJobHandlerStub.h"
#include "TagRegistrationSig.h"
#include "TagUnregistrationSig.h"
#include "TotabSignal.h"
#include "OSUtilReceive.h"
#include "TagHandler.h"
#include "WaitUntil.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
void RunInBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("TagHandlerTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
}

// A core with a Parser and the tag handler, through the INIT phases 1 to 6; the "TAG:" instructions
// are registered in phase 2, as a dynamic core main does.
class TagHandlerTest : public ::testing::Test
{
protected:
    TagHandlerTest() : block(OSUtil::CreateBlock("TagHandlerBlock", 0, "", true))
    {
        RunInBlock(block, [&] {
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            tagHandler = std::make_unique<TagHandler>();
            // The static core's EEPROM tag handler, which learns the tag handler's pid in INIT phase 1.
            eepromTags.reset(DynamicCoreParts::MakeProcess("EETagHandler", DynamicCoreSetup{}));
            jobs = std::make_unique<TagJobHandlerStub>(4096);
            AppProcess::SetInitSignal(nullptr);
            jobs->SetTagHandler(tagHandler->GetPid());
            parser->Start();
            tagHandler->Start();
            eepromTags->Start();
            jobs->Start();
            for (int32_t phase = 1; phase <= 6; ++phase)
            {
                runInitPhase(phase, initSignal);
                if (phase == 1)
                {
                    EXPECT_TRUE(TagHandler::RegisterCommands());
                }
            }
        });
    }
    ~TagHandlerTest() override
    {
        jobs.reset();
        eepromTags.reset();
        tagHandler.reset();
        parser.reset();
        initSignal->free();
        OSUtil::KillBlock(block);
    }

    // The answer line of an instruction: "RA" or "RE", the code, the text.
    std::string Ask(const std::string& line)
    {
        std::string result = "no answer";
        RunInBlock(block, [&] {
            OSUtil::Send(new InstructionSignal(line), Parser::getPid());
            SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(5000);
            if (answer == nullptr)
                return;
            result = AnswerLine(*answer);
        });
        return result;
    }

    // Registers a tag of the stub's in the fixture's block, as a job handler does.
    void Register(const std::string& name)
    {
        OSUtil::Send(new TagRegistrationSig(block, name, TagRegistrationSig::TECHNOLOGY_EEPROM, IDENTITY,
                                            jobs->GetPid()),
                     tagHandler->GetPid());
        EXPECT_TRUE(WaitUntil([&] { return Ask("TAG:STAT? \"" + name + "\"").substr(0, 2) == "RA"; }));
    }
    // Registers, unlocks and activates the tag and waits until its image has been read.
    void MakeReady(const std::string& name)
    {
        Register(name);
        EXPECT_EQ("RA", Ask("TAG:UNLOCK \"" + name + "\",\"PELKO9\"").substr(0, 2));
        EXPECT_EQ("RA", Ask("TAG:ACT \"" + name + "\"").substr(0, 2));
        EXPECT_TRUE(WaitUntil([&] { return Ask("TAG:MEM? \"" + name + "\"").substr(0, 2) == "RA"; }));
    }

    static constexpr const char* IDENTITY = "PELKO9:DE0001";
    PanicRecorder panics;
    int32_t block;
    DiagTestReceiver diag{block};
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<TagHandler> tagHandler;
    std::unique_ptr<AppProcess> eepromTags;
    std::unique_ptr<TagJobHandlerStub> jobs;
};

TEST_F(TagHandlerTest, WithoutRegisteredTagsTheListIsEmptyAndEveryNamedTagIsUnknown)
{
    EXPECT_EQ("RA 00000 TAG:TAGS \"\"", Ask("TAG:TAGS?"));
    const char* const onATag[] = {
        "TAG:~TEST? \"COL1\"",
        "TAG:ACT \"COL1\"",
        "TAG:DEACT \"COL1\"",
        "TAG:FIELDS? \"COL1\"",
        "TAG:SET \"COL1\",\"SN\",\"STRING\",\"1\"",
        "TAG:GET? \"COL1\",\"SN\"",
        "TAG:DEL \"COL1\",\"SN\"",
        "TAG:~CONFIG \"COL1\",1,2",
        "TAG:~CONFIG? \"COL1\"",
        "TAG:STAT? \"COL1\"",
        "TAG:MEM? \"COL1\"",
        "TAG:DUMP \"COL1\"",
        "TAG:~TEST \"COL1\",5",
        "TAG:UNLOCK \"COL1\",\"ABCDEF\"",
        "TAG:CLEAR \"COL1\"",
    };
    for (const char* line : onATag)
        EXPECT_EQ("RE 00616", Ask(line).substr(0, 8)) << line;
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TagHandlerTest, EepromTagsRegisteredInABlockAreListedThereInNameOrder)
{
    const int32_t other = OSUtil::CreateBlock("TagHandlerOtherBlock", 0, "", true);
    // Tags of a slave board: the core is past the phase in which its local drivers take tags.
    RunInBlock(other, [] { EETagHandler::Instance()->RegisterTag("Motor07", 1, 7, false); });
    RunInBlock(block, [] {
        for (const char* name : {"Motor02", "Motor00", "Motor01"})
            EETagHandler::Instance()->RegisterTag(name, 1, 0, false);
    });
    EXPECT_TRUE(WaitUntil([&] { return Ask("TAG:TAGS?") == "RA 00000 TAG:TAGS \"Motor00, Motor01, Motor02\""; }))
        << Ask("TAG:TAGS?");
    OSUtil::KillBlock(other);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TagHandlerTest, ASecondRegistrationOfANameInTheSameBlockIsReported)
{
    for (int i = 0; i < 2; ++i)
        OSUtil::Send(new TagRegistrationSig(block, "Motor00", TagRegistrationSig::TECHNOLOGY_EEPROM, IDENTITY,
                                            jobs->GetPid()),
                     tagHandler->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return !panics.Texts().empty(); }));
    EXPECT_EQ(std::vector<std::string>{"TagHandler, tag name already exists"}, panics.Texts());
    EXPECT_EQ("RA 00000 TAG:TAGS \"Motor00\"", Ask("TAG:TAGS?"));
}

TEST(RFTagHandlerTest, OneInstancePerProgramAndASecondIsReported)
{
    PanicRecorder panics;
    EXPECT_EQ(nullptr, RFTagHandler::Instance());
    std::unique_ptr<RFTagHandler> first(RFTagHandler::Create());
    EXPECT_EQ(first.get(), RFTagHandler::Instance());
    std::unique_ptr<RFTagHandler> second(RFTagHandler::Create());
    EXPECT_EQ(second.get(), RFTagHandler::Instance());
    second.reset();
    first.reset();
    EXPECT_EQ(nullptr, RFTagHandler::Instance());
    EXPECT_EQ(
        (std::vector<std::string>{"RFTagHandler: Instance does not exist.", "RFTagHandler: Instance already exists.",
                                  "RFTagHandler: Instance does not exist."}),
        panics.Texts());
}
}  // namespace

namespace
{
TEST_F(TagHandlerTest, FieldChangesNeedTheTagUnlockedWithTheIdentitysTypePrefix)
{
    Register("COL1");
    const char* const locked[] = {"TAG:SET \"COL1\",\"T1\",\"UL\",\"1\"", "TAG:DEL \"COL1\",\"T1\"", "TAG:CLEAR \"COL1\""};
    for (const char* line : locked)
        EXPECT_EQ("RE 00619", Ask(line).substr(0, 8)) << line;
    EXPECT_EQ("RE 00623", Ask("TAG:UNLOCK \"COL1\",\"PELKO\"").substr(0, 8));
    EXPECT_EQ("RE 00623", Ask("TAG:UNLOCK \"COL1\",\"PELKO9:\"").substr(0, 8));
    EXPECT_EQ("RE 00619", Ask(locked[0]).substr(0, 8)) << "a wrong code leaves the tag locked";
    EXPECT_EQ("RA 00000 TAG:UNLOCK \"COL1\",\"PELKO9\"", Ask("TAG:UNLOCK \"COL1\",\"PELKO9\""));
    EXPECT_EQ("RE 00611", Ask(locked[0]).substr(0, 8)) << "unlocked, but not active";
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TagHandlerTest, FieldsAreWrittenAsTheImageAndReadBack)
{
    MakeReady("COL1");
    EXPECT_EQ("RA 00000 TAG:STAT \"COL1\",\"Ready\"", Ask("TAG:STAT? \"COL1\""));
    EXPECT_EQ("RA 00000 TAG:SET \"COL1\",\"T1\",\"UL\",\"1\"", Ask("TAG:SET \"COL1\",\"T1\",\"UL\",\"1\""));
    EXPECT_EQ((std::vector<uint8_t>{0x54, 0x31, 4, 0, 4, 0, 0, 0, 1}), jobs->Written());
    EXPECT_EQ(1, jobs->Writes());
    EXPECT_EQ("RA", Ask("TAG:SET \"COL1\",\"T1\",\"UL\",\"1\"").substr(0, 2));
    EXPECT_EQ(1, jobs->Writes()) << "an unchanged field writes nothing";
    EXPECT_EQ("RA", Ask("TAG:SET \"COL1\",\"LI\",\"LO\",\"1, -2,0x10\"").substr(0, 2));
    EXPECT_EQ("RA 00000 TAG:GET \"COL1\",\"LI\",\"LO\",\"1,-2,16\"", Ask("TAG:GET? \"COL1\",\"LI\""));
    EXPECT_EQ("RA 00000 TAG:FIELDS \"COL1\",\"T1, LI\"", Ask("TAG:FIELDS? \"COL1\""));
    EXPECT_EQ("RA 00000 TAG:MEM \"COL1\",4096,26", Ask("TAG:MEM? \"COL1\""));
    EXPECT_EQ("RE 00613", Ask("TAG:GET? \"COL1\",\"XX\"").substr(0, 8));
    EXPECT_EQ("RE 00613", Ask("TAG:SET \"COL1\",\"X\",\"UL\",\"1\"").substr(0, 8));
    EXPECT_EQ("RE 00612", Ask("TAG:SET \"COL1\",\"X1\",\"ZZ\",\"1\"").substr(0, 8));
    EXPECT_EQ("RA", Ask("TAG:DEL \"COL1\",\"T1\"").substr(0, 2));
    EXPECT_EQ("RA 00000 TAG:FIELDS \"COL1\",\"LI\"", Ask("TAG:FIELDS? \"COL1\""));
    EXPECT_EQ("RA", Ask("TAG:CLEAR \"COL1\"").substr(0, 2));
    EXPECT_TRUE(jobs->Written().empty());
    EXPECT_EQ("RA", Ask("TAG:DEACT \"COL1\"").substr(0, 2));
    EXPECT_EQ("RE 00611", Ask("TAG:FIELDS? \"COL1\"").substr(0, 8));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TagHandlerTest, AFailedWriteLeavesTheFieldsAsTheyWere)
{
    MakeReady("COL1");
    ASSERT_EQ("RA", Ask("TAG:SET \"COL1\",\"T1\",\"UL\",\"1\"").substr(0, 2));
    ASSERT_EQ("RA", Ask("TAG:SET \"COL1\",\"T2\",\"UC\",\"2\"").substr(0, 2));
    jobs->SetWriteResult(615);
    EXPECT_EQ("RE 00615", Ask("TAG:SET \"COL1\",\"T1\",\"UL\",\"7\"").substr(0, 8));
    EXPECT_EQ("RE 00615", Ask("TAG:DEL \"COL1\",\"T2\"").substr(0, 8));
    EXPECT_EQ("RE 00615", Ask("TAG:CLEAR \"COL1\"").substr(0, 8));
    EXPECT_EQ("RA 00000 TAG:GET \"COL1\",\"T1\",\"UL\",\"1\"", Ask("TAG:GET? \"COL1\",\"T1\""));
    EXPECT_EQ("RA 00000 TAG:GET \"COL1\",\"T2\",\"UC\",\"2\"", Ask("TAG:GET? \"COL1\",\"T2\""));
    jobs->SetWriteResult(0);
    // The next write still carries both fields: a failed clear did not lose them.
    ASSERT_EQ("RA", Ask("TAG:SET \"COL1\",\"T3\",\"UC\",\"3\"").substr(0, 2));
    EXPECT_EQ("RA 00000 TAG:FIELDS \"COL1\",\"T1, T2, T3\"", Ask("TAG:FIELDS? \"COL1\""));
    EXPECT_EQ(9u + 6u + 6u, jobs->Written().size());
}

TEST_F(TagHandlerTest, ALongValueIsCutAndACorruptImageReadsAsNoFields)
{
    std::vector<uint8_t> image = {'L', 'V', 8, 2000 >> 8, 2000 & 0xFF};
    image.resize(image.size() + 2000, 'v');
    jobs->SetImage(image, static_cast<int32_t>(image.size()));
    MakeReady("COL1");
    // The answer line is shorter than the value; the value argument itself carries the cut text.
    std::string value;
    RunInBlock(block, [&] {
        TotabSignal* command = nullptr;
        int32_t error = 0;
        ASSERT_TRUE(parser->instrParse("TAG:GET? \"COL1\",\"LV\"", command, error));
        SigBase* signal = command;
        ASSERT_EQ(OSUtil::SYNC_RETURNED, OSUtil::SendSynchronousSignal(signal, tagHandler->GetPid(), nullptr, 5000));
        value = command->getStr(3, 0);
        command->free();
    });
    EXPECT_EQ(std::string(995, 'v') + "...", value);

    Register("COL2");
    const std::vector<uint8_t> corrupt = {'A', '1', 0, 0, 1, 5, 'B', '1', 0, 0, 0};
    jobs->SetImage(corrupt, static_cast<int32_t>(corrupt.size()));
    ASSERT_EQ("RA", Ask("TAG:ACT \"COL2\"").substr(0, 2));
    EXPECT_TRUE(WaitUntil([&] { return Ask("TAG:FIELDS? \"COL2\"") == "RA 00000 TAG:FIELDS \"COL2\",\"\""; }));
}

TEST_F(TagHandlerTest, ATransponderThatGoesKeepsTheTagActiveAnyOtherErrorNeedsADeactivation)
{
    MakeReady("COL1");
    auto errorOf = [&](int32_t code) {
        auto* error = new TagErrorSig(block, "COL1");
        error->setError(code);
        OSUtil::Send(error, tagHandler->GetPid());
    };
    errorOf(624);
    EXPECT_TRUE(WaitUntil([&] { return Ask("TAG:FIELDS? \"COL1\"").substr(0, 8) == "RE 00610"; }));
    errorOf(618);
    EXPECT_TRUE(WaitUntil([&] { return Ask("TAG:FIELDS? \"COL1\"").substr(0, 8) == "RE 00618"; }));
    EXPECT_EQ("RE 00618", Ask("TAG:ACT \"COL1\"").substr(0, 8));
    EXPECT_EQ("RA", Ask("TAG:DEACT \"COL1\"").substr(0, 2));
    EXPECT_EQ("RE 00611", Ask("TAG:FIELDS? \"COL1\"").substr(0, 8));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TagHandlerTest, UnregistrationRemovesTheTag)
{
    Register("COL1");
    Register("COL0");
    EXPECT_EQ("RA 00000 TAG:TAGS \"COL0, COL1\"", Ask("TAG:TAGS?"));
    OSUtil::Send(new TagUnregistrationSig(block, "COL1"), tagHandler->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return Ask("TAG:TAGS?") == "RA 00000 TAG:TAGS \"COL0\""; }));
    EXPECT_EQ("RE 00616", Ask("TAG:STAT? \"COL1\"").substr(0, 8));
    OSUtil::Send(new TagUnregistrationSig(block, "COL1"), tagHandler->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return !panics.Texts().empty(); }));
    EXPECT_EQ(std::vector<std::string>{"TagHandler, tag does not exist"}, panics.Texts());
}

TEST_F(TagHandlerTest, ConfigurationValuesGoToTheJobHandler)
{
    Register("COL1");
    EXPECT_EQ("RA", Ask("TAG:~CONFIG \"COL1\",3,4").substr(0, 2));
    EXPECT_EQ("RA 00000 TAG:~CONFIG \"COL1\",3,4", Ask("TAG:~CONFIG? \"COL1\""));
}
}  // namespace

namespace
{
// A second core's block: its commands reach the static core's tags once they are enabled for it.
class TagHandlerStaticCoreTest : public TagHandlerTest
{
protected:
    ~TagHandlerStaticCoreTest() override { OSUtil::KillBlock(dynamic); }

    // The instruction parsed by the fixture's parser and sent by a process of the dynamic block: the
    // reply code and the output argument.
    std::string AskFromDynamic(const std::string& line, uint32_t output)
    {
        std::string answer = "no answer";
        RunInBlock(dynamic, [&] {
            TotabSignal* command = nullptr;
            int32_t error = 0;
            ASSERT_TRUE(parser->instrParse(line, command, error)) << line;
            SigBase* signal = command;
            ASSERT_EQ(OSUtil::SYNC_RETURNED,
                      OSUtil::SendSynchronousSignal(signal, tagHandler->GetPid(), nullptr, 5000));
            const char* text = command->getAck() != 0 ? command->getStr(output, 0) : nullptr;
            answer = std::to_string(command->getAck() != 0 ? 0 : command->getReplyCode()) + " " +
                     (text != nullptr ? text : "");
            command->free();
        });
        return answer;
    }
    // Sent by a process of the block, which lives until the tag handler has taken the request: the
    // sender's block is looked up from its pid.
    void Enable(const std::string& name, int32_t from = 0)
    {
        RunInBlock(from != 0 ? from : dynamic, [&] {
            OSUtil::Send(new TagRegisterExtraBlockSig(name), tagHandler->GetPid());
            (void)TagAccess::GetStatus(tagHandler->GetPid(), name);
        });
    }
    void RegisterInDynamic(const std::string& name)
    {
        OSUtil::Send(new TagRegistrationSig(dynamic, name, TagRegistrationSig::TECHNOLOGY_EEPROM, IDENTITY,
                                            jobs->GetPid()),
                     tagHandler->GetPid());
    }

    const int32_t dynamic = OSUtil::CreateBlock("TagHandlerDynamicBlock", 0, "", true);
};

TEST_F(TagHandlerStaticCoreTest, AnEnabledStaticTagIsReachedByCommandsButNotByClients)
{
    Register("S");
    EXPECT_EQ("616 ", AskFromDynamic("TAG:STAT? \"S\"", 1));
    RegisterInDynamic("B");
    RegisterInDynamic("A");
    Enable("S");
    Enable("S");
    EXPECT_TRUE(WaitUntil([&] { return AskFromDynamic("TAG:TAGS?", 0) == "0 A, B, S"; }))
        << AskFromDynamic("TAG:TAGS?", 0);
    EXPECT_EQ("0 Inactive", AskFromDynamic("TAG:STAT? \"S\"", 1));
    // Through the static core the sender core's type text unlocks as well.
    const std::string type = VersionInfo::GetType(dynamic);
    EXPECT_EQ("623 ", AskFromDynamic("TAG:UNLOCK \"S\",\"NOTYPE\"", 1));
    EXPECT_EQ("0 " + type, AskFromDynamic("TAG:UNLOCK \"S\",\"" + type + "\"", 1));
    int32_t status = -1;
    RunInBlock(dynamic, [&] { status = TagAccess::GetStatus(tagHandler->GetPid(), "S"); });
    EXPECT_EQ(5, status) << "client signals find only their own block's tags";
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TagHandlerStaticCoreTest, EnablingIsCheckedFatally)
{
    Register("S");
    Register("D");
    RegisterInDynamic("D");
    Enable("S", block);
    Enable("X");
    Enable("D");
    EXPECT_EQ((std::vector<std::string>{"TagHandler: EnableStaticCoreTag: do not use in static core",
                                        "TagHandler: EnableStaticCoreTag: tag not exist in static core: X",
                                        "TagHandler: EnableStaticCoreTag: tag exist also in dynamic core: D"}),
              panics.Texts());
    EXPECT_EQ("616 ", AskFromDynamic("TAG:STAT? \"S\"", 1)) << "a refused tag is not enabled";
}
}  // namespace

namespace
{
bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(TagHandlerTest, ATagTestRunsItsStepsAndReportsInTheTestBuffer)
{
    MakeReady("COL1");
    const std::string core = VersionInfo::GetType(block) + ":" + VersionInfo::GetSerialNumber(block);
    EXPECT_EQ("RA", Ask("TAG:~TEST \"COL1\",2").substr(0, 2));
    EXPECT_TRUE(WaitUntil([&] {
        return HasLine(diag.entries("TAGTEST"), "DONE - COL1, " + core + ", runs: 2, error: 0, step: IDLE");
    })) << ::testing::PrintToString(diag.entries("TAGTEST"));
    const std::vector<std::string> lines = diag.entries("TAGTEST");
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("Tag Test", lines[0]);
    EXPECT_EQ("TEST - COL1, " + core + ", runs: 2", lines[1]);
    // The tag is ready again with the test's field, written once per run.
    EXPECT_EQ("RA 00000 TAG:FIELDS \"COL1\",\"ZZ\"", Ask("TAG:FIELDS? \"COL1\""));
    EXPECT_EQ(3, jobs->Writes()) << "one clear, then one write per run";
    EXPECT_EQ("RA 00000 TAG:~TEST \"COL1\",0,0", Ask("TAG:~TEST? \"COL1\""));
}

namespace
{
std::atomic<int32_t> eventTarget{0};
}  // namespace

TEST_F(TagHandlerTest, AMainFirmwaresCoreReportsItsTagTestsToTheEventTargetOfTheTagsBlock)
{
    std::mutex lock;
    std::vector<std::pair<int32_t, int32_t>> events;
    std::atomic<bool> done{false};
    FunctionProcess target("TagEventTarget", [&] {
        while (!done)
            if (SignalHandle<EventSignal> event = ReceiveSignal<EventSignal>(10))
            {
                std::lock_guard<std::mutex> guard(lock);
                events.emplace_back(event->getEventId(), event->getParameter());
            }
    });
    eventTarget = target.Pid();
    EventSignal::setTargetLookup([](int32_t) { return eventTarget.load(); });
    std::unique_ptr<CoreConfiguration> core;
    RunInBlock(block, [&] { core = std::make_unique<CoreConfiguration>("TagHandlerCore"); });
    MakeReady("COL1");
    const struct
    {
        int32_t coreType;
        int32_t writeResult;
        std::vector<int32_t> numbers;
    } cases[] = {{1, 0, {}}, {2, 0, {10601, 10600}}, {2, 615, {10601, 10602}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.coreType);
        core->SetType(c.coreType);
        jobs->SetWriteResult(c.writeResult);
        const size_t before = diag.entries("TAGTEST").size();
        EXPECT_EQ("RA", Ask("TAG:~TEST \"COL1\",1").substr(0, 2));
        EXPECT_TRUE(WaitUntil([&] { return diag.entries("TAGTEST").size() == before + 2; }));
        // An event sent where none is due shows up in the next case.
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(lock);
            return events.size() == c.numbers.size();
        }));
        std::lock_guard<std::mutex> guard(lock);
        std::vector<int32_t> numbers;
        for (const auto& [number, parameter] : events)
        {
            numbers.push_back(number);
            EXPECT_EQ(events.front().second, parameter) << "the tag object's serial";
        }
        EXPECT_EQ(c.numbers, numbers);
        events.clear();
        jobs->SetWriteResult(0);
        if (c.writeResult != 0)
        {
            EXPECT_EQ("RA", Ask("TAG:ACT \"COL1\"").substr(0, 2));
        }
    }
    EventSignal::setTargetLookup(nullptr);
    done = true;
    RunInBlock(block, [&] { core.reset(); });
}

TEST_F(TagHandlerTest, AFailingStepEndsTheTestWithItsResult)
{
    MakeReady("COL1");
    jobs->SetWriteResult(615);
    EXPECT_EQ("RA", Ask("TAG:~TEST \"COL1\",1").substr(0, 2));
    const std::string core = VersionInfo::GetType(block) + ":" + VersionInfo::GetSerialNumber(block);
    EXPECT_TRUE(WaitUntil([&] {
        return HasLine(diag.entries("TAGTEST"), "FAIL - COL1, " + core + ", runs: 0, error: 615, step: CLEAR");
    })) << ::testing::PrintToString(diag.entries("TAGTEST"));
}

TEST_F(TagHandlerTest, WhileATestRunsTheTagAnswers625UntilTheTestIsStopped)
{
    MakeReady("COL1");
    ASSERT_EQ("RA", Ask("TAG:~TEST \"COL1\",1000000").substr(0, 2));
    for (const char* line : {"TAG:STAT? \"COL1\"", "TAG:SET \"COL1\",\"T1\",\"UL\",\"1\"", "TAG:~TEST \"COL1\",5"})
        EXPECT_EQ("RE 00625", Ask(line).substr(0, 8)) << line;
    EXPECT_TRUE(WaitUntil([&] { return Ask("TAG:~TEST? \"COL1\"").find(",1000000") != std::string::npos; }));
    EXPECT_EQ("RA", Ask("TAG:~TEST \"COL1\",0").substr(0, 2));
    EXPECT_EQ("RA", Ask("TAG:~TEST? \"COL1\"").substr(0, 2));
    EXPECT_EQ("RA 00000 TAG:~TEST \"COL1\",0,0", Ask("TAG:~TEST? \"COL1\""));
    EXPECT_NE("RE 00625", Ask("TAG:STAT? \"COL1\"").substr(0, 8));
    // A test that runs when its tag goes is stopped first.
    ASSERT_EQ("RA", Ask("TAG:~TEST \"COL1\",1000000").substr(0, 2));
    OSUtil::Send(new TagUnregistrationSig(block, "COL1"), tagHandler->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return Ask("TAG:STAT? \"COL1\"").substr(0, 8) == "RE 00616"; }));
    // And one that runs when the tag handler goes ends before the tag objects do.
    MakeReady("COL2");
    ASSERT_EQ("RA", Ask("TAG:~TEST \"COL2\",1000000").substr(0, 2));
}
}  // namespace

namespace
{
std::mutex forcedLock;
std::vector<std::string> forcedLines;

TEST_F(TagHandlerTest, ADumpPrintsTheFieldsAsCommandsAndTheUsedImageInHex)
{
    MakeReady("COL1");
    ASSERT_EQ("RA", Ask("TAG:SET \"COL1\",\"T1\",\"UL\",\"1\"").substr(0, 2));
    {
        std::lock_guard<std::mutex> hold(forcedLock);
        forcedLines.clear();
    }
    SetTraceForcedReceiver([](const char*, int, const std::string& text) {
        std::lock_guard<std::mutex> hold(forcedLock);
        forcedLines.push_back(text);
    });
    EXPECT_EQ("RA", Ask("TAG:DUMP \"COL1\"").substr(0, 2));
    SetTraceForcedReceiver(nullptr);
    std::lock_guard<std::mutex> hold(forcedLock);
    EXPECT_EQ((std::vector<std::string>{
                  "TAG:SET \"COL1\", \"T1\", \"UL\", \"1\"",
                  "0x00000000  54 31 04 00 04 00 00 00 01 ?? ?? ?? ?? ?? ?? ??  T1..............",
              }),
              forcedLines);
}
}  // namespace

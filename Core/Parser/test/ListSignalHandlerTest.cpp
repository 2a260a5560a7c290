#include "DeInitSignal.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "ListDeclaration.h"
#include "ListDeclarationSettingSignal.h"
#include "ListSignal.h"
#include "ListSignalHandler.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "PanicRecorder.h"
#include "RegisterListing.h"
#include "SignalHandle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Pids the start-up signal names for the producers.
constexpr int32_t PARAMETER_HANDLER = 0x101;
constexpr int32_t COSY = 0x102;
constexpr int32_t RAW_DATA = 0x103;
constexpr int32_t METHOD_DATA = 0x104;
constexpr int32_t TT_LI_CU = 0x105;
constexpr int32_t SOLVENT = 0x106;
constexpr int32_t TILDE = 0x107;
constexpr int32_t ANALOG_OUT = 0x108;
constexpr int32_t SORBEL_METH = 0x109;
constexpr int32_t RESULT = 0x10A;
constexpr int32_t DECLARER = 0x200;

struct Job
{
    int32_t producer;
    int32_t listingId;
    std::string keyword;
    std::string arguments;
    bool operator==(const Job&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Job& job)
{
    return out << "{0x" << std::hex << job.producer << std::dec << ", " << job.listingId << ", '" << job.keyword
               << "', '" << job.arguments << "'}";
}

std::vector<Job> jobsOf(ListSignal& signal)
{
    std::vector<Job> jobs;
    while (signal.nextJob() != 0)
        jobs.push_back({signal.getProducer(), signal.getListingId(), signal.getKeyword(), signal.getArguments()});
    return jobs;
}

class ListSignalHandlerTest : public ::testing::Test
{
protected:
    // Starts the handler with the three fixed producers, and the optional ones when withOptional.
    void Start(bool withOptional)
    {
        InitSignal phase1(0, 1);
        phase1.setPid("ParameterHandler", PARAMETER_HANDLER);
        phase1.setPid("Cosy", COSY);
        phase1.setPid("RawDataManagerProcess", RAW_DATA);
        if (withOptional)
        {
            phase1.setPid("MethodDataHandler", METHOD_DATA);
            phase1.setPid("TTLiCu", TT_LI_CU);
            phase1.setPid("BinSolventSelect", SOLVENT);
            phase1.setPid("QuartTildeSelect", TILDE);
            phase1.setPid("RemoteAnalogOutClient", ANALOG_OUT);
        }
        handler.initHandler(&phase1);
        InitSignal phase2(0, 2);
        if (withOptional)
        {
            phase2.setPid("SorbelMeth", SORBEL_METH);
            phase2.setPid("ResultProcess", RESULT);
        }
        handler.initHandler(&phase2);
    }
    void Declare(const std::string& keyword, bool frontPart)
    {
        handler.RegisterListing(new ListDeclaration(DECLARER, keyword, frontPart));
    }
    std::vector<Job> JobsOf(const std::string& text)
    {
        ListSignal signal;
        handler.addJobs(signal, text);
        return jobsOf(signal);
    }

    PanicRecorder panics;
    ListSignalHandler handler;
};
}  // namespace

TEST_F(ListSignalHandlerTest, BuiltInKeywordsBecomeTheirJobs)
{
    Start(true);
    struct Case
    {
        const char* text;
        std::vector<Job> jobs;
    };
    const Case cases[] = {
        {"*", {{PARAMETER_HANDLER, 1, "", ""}, {PARAMETER_HANDLER, 2, "", ""}, {PARAMETER_HANDLER, 3, "", ""}}},
        {"HOME,TT", {{PARAMETER_HANDLER, 1, "", ""}, {PARAMETER_HANDLER, 2, "", ""}}},
        {"HOME TT", {{PARAMETER_HANDLER, 1, "", ""}, {PARAMETER_HANDLER, 2, "", ""}}},
        {"sys", {{PARAMETER_HANDLER, 3, "", ""}}},
        {"cosy:abc", {{COSY, 5, "", "abc"}}},
        {"COSY:*", {{COSY, 6, "", "*"}}},
        {"METH", {{METHOD_DATA, 7, "", ""}}},
        {"METH:m1", {{METHOD_DATA, 7, "", "m1"}}},
        {"METH HOME", {{METHOD_DATA, 7, "", ""}, {PARAMETER_HANDLER, 1, "", ""}}},
        {"RAWD:SIG", {{RAW_DATA, 8, "", ""}}},
        {"RAWD:sig", {}},
        {"RAWD:* RAWD:SCAN RAWD:NAME RAWD:UNIT RAWD:FREQ RAWD:TYPE RAWD:AUX",
         {{RAW_DATA, 10, "", ""}, {RAW_DATA, 9, "", ""}, {RAW_DATA, 11, "", ""}, {RAW_DATA, 12, "", ""},
          {RAW_DATA, 13, "", ""}, {RAW_DATA, 14, "", ""}, {RAW_DATA, 15, "", ""}}},
        {"SRBM:x1", {{SORBEL_METH, 17, "", "x1"}}},
        {"RSLT:7", {{RESULT, 18, "", "7"}}},
        {"RSLT:*", {{RESULT, 19, "", ""}}},
        {"TTITEM:NAME", {{TT_LI_CU, 20, "", ""}}},
        {"TTITEM:a", {{TT_LI_CU, 21, "", "a"}}},
        {"TTITEM:*", {{TT_LI_CU, 22, "", ""}}},
        {"SOLVA,SOLVB", {{SOLVENT, 23, "", ""}, {SOLVENT, 24, "", ""}}},
        {"REMANAOUT TILDE", {{ANALOG_OUT, 25, "", ""}, {TILDE, 26, "", ""}}},
        {"nothing here", {}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JobsOf(c.text), c.jobs);
    }
}

TEST_F(ListSignalHandlerTest, UnavailableProducersLeaveTheirKeywordsToTheDeclarations)
{
    Start(false);
    EXPECT_EQ(JobsOf("METH:m1 SOLVA RSLT:*"), std::vector<Job>{});
    Declare("METH:", true);
    EXPECT_EQ(JobsOf("meth:m1"), (std::vector<Job>{{DECLARER, 27, "METH:", "m1"}}));
    EXPECT_EQ(JobsOf("COSY:x"), (std::vector<Job>{{COSY, 5, "", "x"}})) << "always served";
}

TEST_F(ListSignalHandlerTest, DeclaredKeywordsMatchExactlyOrAsFrontPart)
{
    Start(true);
    Declare("FRACCOL_RESERVED", false);
    Declare("FRACCOL_RESERVED:", true);
    Declare("ZONE", true);
    EXPECT_TRUE(panics.Texts().empty());
    struct Case
    {
        const char* text;
        std::vector<Job> jobs;
    };
    const Case cases[] = {
        {"FRACCOL_RESERVED", {{DECLARER, 27, "FRACCOL_RESERVED", ""}}},
        {"fraccol_reserved:3", {{DECLARER, 27, "FRACCOL_RESERVED:", "3"}}},
        {"FRACCOL_RESERVED:3:b", {{DECLARER, 27, "FRACCOL_RESERVED:", "3:b"}}},
        {"ZONE:a", {{DECLARER, 27, "ZONE", "a"}}},
        {"ZONE", {{DECLARER, 27, "ZONE", ""}}},
        {"ZONEX", {{DECLARER, 27, "ZONE", "X"}}},
        {"FRACCOL", {}},
        {"ZONE:a HOME", {{DECLARER, 27, "ZONE", "a"}, {PARAMETER_HANDLER, 1, "", ""}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JobsOf(c.text), c.jobs);
    }
}

TEST_F(ListSignalHandlerTest, OverlappingDeclarationsAreRefusedAndTheFirstStays)
{
    Start(true);
    Declare("AB", false);
    Declare("A:", true);
    EXPECT_TRUE(panics.Texts().empty()) << "AB does not begin with A:";
    Declare("A", true);
    Declare("AB", false);
    Declare("A:X", false);
    EXPECT_EQ(panics.Texts(), (std::vector<std::string>{
                                  "RegisterListing: keyword 'A' already used in another keyword 'AB'",
                                  "RegisterListing: keyword 'AB' already registered",
                                  "RegisterListing: keyword 'A:X'  already used in another front part keyword 'A:'",
                              }));
    EXPECT_EQ(JobsOf("A"), std::vector<Job>{}) << "the refused front part A was not added";
    EXPECT_EQ(JobsOf("AB A:X"), (std::vector<Job>{{DECLARER, 27, "AB", ""}, {DECLARER, 27, "A:", "X"}}));
}

TEST_F(ListSignalHandlerTest, DeinitPhaseSixForgetsTheProducers)
{
    Start(true);
    DeInitSignal phase3(0, 3);
    handler.deinitHandler(&phase3);
    EXPECT_EQ(JobsOf("METH").size(), 1u);
    DeInitSignal phase6(0, 6);
    handler.deinitHandler(&phase6);
    EXPECT_EQ(JobsOf("METH"), std::vector<Job>{});
    ListSignal signal;
    handler.addJobs(signal, "HOME");
    EXPECT_EQ(signal.jobCount(), 1u);
    EXPECT_EQ(signal.nextJob(), 0) << "a job for a forgotten producer goes nowhere";
}

TEST_F(ListSignalHandlerTest, MissingFixedProducerPanicsAtStart)
{
    InitSignal phase1(0, 1);
    phase1.setPid("ParameterHandler", PARAMETER_HANDLER);
    phase1.setPid("RawDataManagerProcess", RAW_DATA);
    handler.initHandler(&phase1);
    ASSERT_EQ(panics.Texts().size(), 1u);
    EXPECT_NE(panics.Texts()[0].find("InitSignal::getPid"), std::string::npos) << panics.Texts()[0];
}

TEST(ListSignalHandlerSendTest, SendToNextJobSeparatesAnswersAndSendsToEachProducerInTurn)
{
    ListSignalHandler handler;
    std::vector<std::string> seen;
    bool lastAnswer = true;
    FunctionProcess producer("ListTestProducer", [&] {
        for (int job = 0; job < 2; ++job)
        {
            SignalHandle<ListSignal> signal = ReceiveSignal<ListSignal>(5000);
            if (signal == nullptr)
                return;
            seen.push_back(signal->getArguments());
            signal->addLine("title " + signal->getArguments());
            signal.release()->returnToRequester();
        }
    });
    FunctionProcess requester("ListTestRequester", [&] {
        auto* signal = new ListSignal();
        signal->addJob(producer.Pid(), 0, "one");
        signal->addJob(producer.Pid(), 0, "two");
        SignalHandle<ListSignal> back;
        while (handler.sendToNextJob(signal))
        {
            back = ReceiveSignal<ListSignal>(5000);
            if (back == nullptr)
                return;
            signal = back.release();
        }
        back.reset(signal);
        lastAnswer = false;
        ASSERT_EQ(signal->lineCount(), 4u);
        EXPECT_EQ(signal->line(0), "title one");
        EXPECT_EQ(signal->line(1), "");
        EXPECT_EQ(signal->line(2), "title two");
        EXPECT_EQ(signal->line(3), "") << "every answer ends with its empty line";
    });
    ASSERT_TRUE(WaitUntil([&] { return requester.Finished(); }));
    EXPECT_FALSE(lastAnswer);
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
}

TEST(RegisterListingTest, DeclarationReachesTheListUnitProcessOfTheBlockInUpperCase)
{
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("ListDeclareBlock", 0, "", true);
    std::string keyword;
    bool frontPart = false;
    int32_t producer = 0;
    FunctionProcess listUnit(
        "ListTestUnit",
        [&] {
            ListCuBlockMap::insert(OSUtil::GetCurrentPid());
            RegisterListing(0x4711, "fraccol_reserved:", true);
            SignalHandle<ListDeclarationSettingSignal> signal = ReceiveSignal<ListDeclarationSettingSignal>(5000);
            ListCuBlockMap::remove(OSUtil::GetCurrentPid());
            if (signal == nullptr)
                return;
            std::unique_ptr<ListDeclaration> declaration(signal->takeDeclaration());
            EXPECT_EQ(signal->takeDeclaration(), nullptr);
            keyword = declaration->keyword;
            frontPart = declaration->frontPart;
            producer = declaration->producer;
        },
        block);
    ASSERT_TRUE(WaitUntil([&] { return listUnit.Finished(); }));
    EXPECT_EQ(keyword, "FRACCOL_RESERVED:");
    EXPECT_TRUE(frontPart);
    EXPECT_EQ(producer, 0x4711);
    EXPECT_TRUE(panics.Texts().empty());
    OSUtil::KillBlock(block);
}

TEST(RegisterListingTest, BadDeclarationsPanicAndDeclareNothing)
{
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("ListRefuseBlock", 0, "", true);
    bool nothingArrived = false;
    FunctionProcess listUnit(
        "ListTestUnit",
        [&] {
            RegisterListing(0x4711, "NOBLOCK", false);
            ListCuBlockMap::insert(OSUtil::GetCurrentPid());
            RegisterListing(-1, "PIDLESS", false);
            RegisterListing(0x4711, "TWO WORDS", false);
            RegisterListing(0x4711, "A,B", false);
            RegisterListing(0x4711, "TAB\tBED", false);
            nothingArrived = ReceiveSignal<ListDeclarationSettingSignal>(OSUtil::RECEIVE_NO_WAIT) == nullptr;
            ListCuBlockMap::remove(OSUtil::GetCurrentPid());
            ListCuBlockMap::remove(OSUtil::GetCurrentPid());
        },
        block);
    ASSERT_TRUE(WaitUntil([&] { return listUnit.Finished(); }));
    EXPECT_TRUE(nothingArrived);
    EXPECT_EQ(panics.Texts(), (std::vector<std::string>{
                                  "RegisterListing: block not found: NOBLOCK",
                                  "RegisterListing: invalid pid for listing 'PIDLESS'",
                                  "RegisterListing: invalid character in keyword 'TWO WORDS'",
                                  "RegisterListing: invalid character in keyword 'A,B'",
                                  "RegisterListing: invalid character in keyword 'TAB\tBED'",
                                  "Block not found",
                              }));
    OSUtil::KillBlock(block);
}

#include "CanSlaveAppSig.h"
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "DriveStandIn.h"
#include "EventSignal.h"
#include "FileSystemTestRoot.h"
#include "InstructionSignal.h"
#include "NVRAMHandler.h"
#include "NVRAMHandlerProcess.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "ProcessTestSupport.h"
#include "RotaryValve.h"
#include "RotaryValveTokens.h"
#include "SignalHandle.h"
#include "SystemStm.h"
#include "TotabSignal.h"
#include "ValveTagSignal.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;

// A process that notes the instructions it is sent (the parser's part) and frees every signal.
class InstructionRecorder
{
public:
    explicit InstructionRecorder(const char* name) : name(name)
    {
        recorder.onSignal = [this](SigBase* signal) {
            if (auto* line = signalCast<InstructionSignal>(signal))
            {
                std::lock_guard<std::mutex> lock(mutex);
                lines.push_back(line->getInstruction());
            }
            signal->free();
        };
        process = std::make_unique<ScopedProcess>(recorder, name);
    }
    int32_t Pid() const { return process->pid; }
    const std::string& Name() const { return name; }
    Texts Lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

private:
    std::string name;
    RecordingProcess recorder;
    std::mutex mutex;
    Texts lines;
    std::unique_ptr<ScopedProcess> process;
};

// The tag of a 6-position valve of 7 ports, positions every 60 degrees from -30 degrees.
ValveTagSignal* Tag(bool valid)
{
    auto* tag = new ValveTagSignal(valid ? 1 : 0);
    tag->setValveData("4710-4120", 7, 6, 600, -600, 400);
    tag->setBpAngle(-300);
    return tag;
}

// The valve of a one-valve host in a core of type 7 with its event controller and non-volatile memory;
// stand-ins are the drive (in place of the CAN-slave proxy), the parser, the valve tag handler and the
// broker. The INIT phases have run.
class ValveBlock
{
public:
    ValveBlock() { core.runPhases(6); }
    ~ValveBlock()
    {
        core.run([&] {
            delete valve;
            NVRAMHandler::destroy();
            VersionInfo::Deinit();
            configuration.reset();
        });
        EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    }

    void Send(SigBase* signal) { core.run([&] { OSUtil::Send(signal, valve->GetPid()); }); }

    // Sends the command with integer arguments (and outputs out-arguments) and answers "code/ack".
    std::string Command(int32_t token, const std::vector<int32_t>& inputs, int outputs = 0,
                        std::vector<int32_t>* results = nullptr, const char* text = nullptr,
                        std::string* textResult = nullptr)
    {
        std::string answer = "no answer";
        core.run([&] {
            auto* command = new TotabSignal(token);
            std::unique_ptr<ParElem> head;
            ParElem* last = nullptr;
            auto append = [&](ParElem* element) {
                if (last == nullptr)
                    head.reset(element);
                else
                    last->setNext(std::unique_ptr<ParElem>(element));
                last = element;
            };
            if (text != nullptr)
                append(new ParElemStr(text, ParElem::DIR_INOUT, false, 1, false));
            for (const int32_t value : inputs)
                append(new ParElemInt(value, ParElem::DIR_INOUT, false, 1, false));
            for (int i = 0; i < outputs; ++i)
            {
                auto* element = textResult != nullptr
                                    ? static_cast<ParElem*>(new ParElemStr("", ParElem::DIR_OUT, false, 1, false))
                                    : new ParElemInt(0, ParElem::DIR_OUT, false, 1, false);
                element->setGiven(false);
                append(element);
            }
            command->setArgList(std::move(head));
            OSUtil::Send(command, valve->GetPid());
            SignalHandle<TotabSignal> reply = ReceiveSignal<TotabSignal>(5000);
            if (reply == nullptr)
                return;
            answer = std::to_string(reply->getReplyCode()) + "/" + std::to_string(reply->getAck());
            for (int i = 0; i < outputs && results != nullptr; ++i)
                results->push_back(reply->getInt(static_cast<uint32_t>(i), 0));
            if (textResult != nullptr && outputs > 0)
                *textResult = reply->getStr(0, 0);
        });
        return answer;
    }

    // Connection and tag, then the drive's answers up to the valve at its first position.
    void StartUp()
    {
        Send(new CanSlaveAppConSig);
        Send(Tag(true));
        ASSERT_TRUE(WaitUntil([&] { return valve->getMode() == RotaryValve::MODE_NORMAL; }));
        // Query, geometry, init, switch to position 1.
        ASSERT_TRUE(drive.WaitForCount(4));
    }

    PanicRecorder panics;
    std::string scratch;
    FileSystemTestRoot root;
    DriveStandIn drive{"ValveTestDrive"};
    InstructionRecorder parser{"Parser"};
    InstructionRecorder tagHandler{"ValveTagHandler"};
    InstructionRecorder remote{"Remote"};
    // Stand-ins for the processes the system definition sends internal events to.
    std::vector<std::unique_ptr<InstructionRecorder>> receivers = [] {
        std::vector<std::unique_ptr<InstructionRecorder>> all;
        for (const char* name :
             {"QTNProcess", "MoccaMessageHandler", "RunTimer", "MoccaProcess", "ListCuProcess", "DynamicMiscMain",
              "LEDHandler"})
            all.push_back(std::make_unique<InstructionRecorder>(name));
        return all;
    }();
    std::unique_ptr<CoreConfiguration> configuration;
    RotaryValve* valve = nullptr;
    ControllerBlock core{"RotaryValveTestCore", [&](InitSignal& init) {
                             NVRAMHandlerProcess::resetFirstStartResult();
                             configuration = std::make_unique<CoreConfiguration>("RotaryValveTestCore");
                             configuration->SetType(7);
                             VersionInfo::Init(VersionInfo::CORE_MAIN);
                             VersionInfo::SetRevision("01.00");
                             NVRAMHandler::create();
                             init.setPid("Parser", parser.Pid());
                             init.setPid("ValveTagHandler", tagHandler.Pid());
                             init.setPid("Remote", remote.Pid());
                             for (const auto& receiver : receivers)
                                 init.setPid(receiver->Name(), receiver->Pid());
                             defineSystemStm(init.getPid("EventController"));
                             valve = new RotaryValve(0, 0x5dc0, 0x5dc1, 0x5dc2, 0x82, 0, Rational(1, 10), drive.Pid());
                             valve->setEventControlParamsC(13, 0x5a0a, 0x5a0a);
                             valve->setEventControlIds(0x5a17, 0x5a18, 0x5a40, 0x5a41);
                             valve->setPressureLimitClusterParams(11, 15, 24010, 24010);
                             valve->Start();
                         }};
};

TEST(RotaryValveBlockTest, StartUpWaitsForConnectionAndTagInEitherOrderThenTakesTheValveIntoService)
{
    for (const bool tagFirst : {true, false})
    {
        ValveBlock block;
        block.Send(tagFirst ? static_cast<SigBase*>(Tag(true)) : new CanSlaveAppConSig);
        // Once the valve has answered a command it has taken what came before: nothing before both.
        EXPECT_EQ("0/1", block.Command(RotaryValveTokens::forIndex(0).lckr, {}, 1, nullptr, nullptr, &block.scratch));
        EXPECT_TRUE(block.drive.Requests().empty());
        block.Send(tagFirst ? static_cast<SigBase*>(new CanSlaveAppConSig) : Tag(true));
        ASSERT_TRUE(block.drive.WaitForCount(4)) << tagFirst << " " << testing::PrintToString(block.drive.Requests());
        // The query, the geometry (bpAngle -30.0 degrees: 1320 of 1440), the init and the switch to 1
        // (offset 240, step -240: port 0 at 240).
        EXPECT_EQ((Texts{"4:", "5: 64 00 05 28", "0: 00 00 00 00 00 00 01 00", "1: 00 F0 00 00 00 00 01 00"}),
                  block.drive.Requests())
            << tagFirst;
        ASSERT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_NORMAL; }));
        // Another part number than the stored one: the defaults go to the parser.
        ASSERT_TRUE(WaitUntil([&] { return block.parser.Lines().size() == 7; }));
        EXPECT_EQ((Texts{"POS 1", "COPA 1", "APOS 0", "RPOS 0", "HPOS 0", "RHPO 0", "AT:POS:DEL"}),
                  block.parser.Lines());
    }
}

TEST(RotaryValveBlockTest, ADriveThatDoesNotAnswerTheQueryIsResetBeforeItGetsTheGeometry)
{
    ValveBlock block;
    block.drive.SetSilent(true);
    block.Send(new CanSlaveAppConSig);
    block.Send(Tag(true));
    ASSERT_TRUE(block.drive.WaitForCount(3));
    const Texts requests = block.drive.Requests();
    EXPECT_EQ((Texts{"4:", "3: 01", "5: 64 00 05 28"}), Texts(requests.begin(), requests.begin() + 3));
}

TEST(RotaryValveBlockTest, WithoutAValidTagTheValveStaysInTheDummyMode)
{
    ValveBlock block;
    block.Send(new CanSlaveAppConSig);
    block.Send(Tag(false));
    ASSERT_TRUE(block.drive.WaitForCount(1));
    // Once the valve has answered a command it has taken what came before: only the query went out.
    EXPECT_EQ("0/1", block.Command(RotaryValveTokens::forIndex(0).lckr, {}, 1, nullptr, nullptr, &block.scratch));
    EXPECT_EQ(Texts{"4:"}, block.drive.Requests());
    EXPECT_EQ(RotaryValve::MODE_NONE, block.valve->getMode());
    // The dummy moves the bookkeeping only.
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    EXPECT_EQ("0/1", block.Command(t.posSet, {3}));
    std::vector<int32_t> position;
    EXPECT_EQ("0/1", block.Command(t.actPos, {}, 1, &position));
    EXPECT_EQ(std::vector<int32_t>{3}, position);
    EXPECT_EQ(1u, block.drive.Requests().size());
}

TEST(RotaryValveBlockTest, APositionCommandSwitchesTheDriveThroughTheCluster)
{
    ValveBlock block;
    block.StartUp();
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    EXPECT_EQ("0/1", block.Command(t.posSet, {3}));
    ASSERT_TRUE(block.drive.WaitForCount(5));
    // Position 3 is port 2: 240 + 480.
    EXPECT_EQ("1: 02 D0 00 00 00 00 01 00", block.drive.Requests().back());
    std::vector<int32_t> position;
    ASSERT_TRUE(WaitUntil([&] {
        position.clear();
        return block.Command(t.actPos, {}, 1, &position) == "0/1" && position == std::vector<int32_t>{3};
    }));
    EXPECT_EQ("502/0", block.Command(t.aposSet, {9}));
    EXPECT_EQ("506/0", block.Command(t.dpos, {2}));
    EXPECT_EQ("0/1", block.Command(t.aposSet, {-6}));
}

TEST(RotaryValveBlockTest, ThePathMapIsCheckedKeptAndAnsweredAsItsText)
{
    ValveBlock block;
    block.StartUp();
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    struct Case
    {
        const char* text;
        const char* answer;
    };
    const Case cases[] = {
        {"no json", "440/0"},
        {R"({"Path":[1,2],"Position":[1]})", "440/0"},
        {R"({"Path":[65],"Position":[1]})", "441/0"},
        {R"({"Path":[1],"Position":[0]})", "442/0"},
        {R"({"Path":[1],"Position":[7]})", "442/0"},
        {R"({"Path":[2,1],"Position":[3,4]})", "0/1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, block.Command(t.copaMap, {}, 0, nullptr, c.text)) << c.text;
    std::string text;
    EXPECT_EQ("0/1", block.Command(t.copaMapQuery, {}, 1, nullptr, nullptr, &text));
    EXPECT_EQ(R"({"Path":[1,2],"Position":[4,3]})", text);
}

TEST(RotaryValveBlockTest, TheLocalLockKeepsTheModeObjectAndNamesTheController)
{
    ValveBlock block;
    block.StartUp();
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    block.Send(new EventSignal('x', 81, 0, -1, false));
    ASSERT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_NORMAL_LOCKED; }));
    std::string locker;
    EXPECT_EQ("0/1", block.Command(t.lckr, {}, 1, nullptr, nullptr, &locker));
    EXPECT_EQ("controller", locker);
    // The locked valve still switches for its own commands.
    EXPECT_EQ("0/1", block.Command(t.posSet, {2}));
    ASSERT_TRUE(block.drive.WaitForCount(5));
    block.Send(new EventSignal('x', 80, 0, -1, false));
    ASSERT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_NORMAL; }));
    EXPECT_EQ("0/1", block.Command(t.lckr, {}, 1, nullptr, nullptr, &locker));
    EXPECT_EQ("", locker);
}
}  // namespace

#include "FileSystem.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "Checksum.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "RFTagAdminSig.h"
#include "RFTagHandler.h"
#include "RFTagInterruptSig.h"
#include "RFTagJobSig.h"
#include "SignalRegistry.h"
#include "SignalType.h"
#include "TagAccess.h"
#include "TagActivationSig.h"
#include "TagBytes.h"
#include "TagConfigurationSig.h"
#include "TagStatusSig.h"
#include "TagCore.h"
#include "TagWriteSig.h"
#include "TimeOverSignal.h"
#include "TraceTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t STATUS_INACTIVE = 0;
constexpr int32_t STATUS_ACTIVE = 1;
constexpr int32_t STATUS_READY = 2;
constexpr int32_t STATUS_ERROR = 4;
constexpr uint8_t HITAG1_AND_2 = 3;
constexpr uint8_t HITAG2 = 2;

// A core with the tag processes, RF tags included, and RF tags registered from the block "RFTagBlock"
// (directory "RFDir"): the files of the simulated reader are checked on the host. Ticks come every
// 20 ms from a ticker process after Run (the test has no timer server), or one by one from Tick.
class RFTagCoreTest : public ::testing::Test
{
protected:
    ~RFTagCoreTest() override
    {
        stopTicks = true;
        if (ticker != nullptr)
        {
            EXPECT_TRUE(WaitUntil([&] { return ticker->Finished(); }));
        }
        ticker.reset();
        tags.reset();
        OSUtil::KillBlock(block);
    }

    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess process("RFTagClient", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
    }
    // The remaining INIT phases, and ticks from now on.
    void Run()
    {
        tags->Finish();
        ticker = std::make_unique<FunctionProcess>(
            "RFTagTicker",
            [this] {
                while (!stopTicks)
                {
                    OSUtil::Send(new TimeOverSignal(0, nullptr, RFTagHandler::TICK_MS, 0), RFTagHandler::Instance()->GetPid());
                    OSUtil::Delay(20);
                }
            },
            block);
    }
    void Tick()
    {
        InBlock([] { OSUtil::Send(new TimeOverSignal(0, nullptr, RFTagHandler::TICK_MS, 0), RFTagHandler::Instance()->GetPid()); });
    }
    void Register(const char* name, bool direct, uint8_t mask = HITAG2, int32_t backup = 0)
    {
        InBlock([&] { RFTagHandler::Instance()->RegisterTag(name, 1, 2, 30, 0, direct, backup, mask); });
        EXPECT_TRUE(WaitUntil([&] { return Status(name) == STATUS_INACTIVE; }));
    }
    int32_t Status(const std::string& name)
    {
        int32_t status = -1;
        InBlock([&] { status = TagAccess::GetStatus(pid(), name); });
        return status;
    }
    void Activate(const std::string& name)
    {
        InBlock([&] {
            EXPECT_EQ(0, TagAccess::Activate(pid(), name));
            EXPECT_EQ(0, TagAccess::WaitForReady(pid(), name, 20000));
        });
    }
    void Deactivate(const std::string& name)
    {
        InBlock([&] {
            EXPECT_EQ(0, TagAccess::Deactivate(pid(), name));
            EXPECT_TRUE(WaitUntil([&] { return TagAccess::GetStatus(pid(), name) == STATUS_INACTIVE; }));
        });
    }
    int32_t SetAndWait(const std::string& name, const char* key, uint32_t value)
    {
        int32_t result = -1;
        InBlock([&] {
            result = TagAccess::SetFieldU32(pid(), name, key, value);
            EXPECT_EQ(0, TagAccess::WaitForReady(pid(), name, 20000));
        });
        return result;
    }
    uint32_t Field(const std::string& name, const char* key)
    {
        uint32_t value = 0;
        InBlock([&] { EXPECT_EQ(0, TagAccess::GetFieldU32(pid(), name, key, value)); });
        return value;
    }
    // A signal to the RF tag handler, answered; its result.
    template <typename Signal>
    int32_t Ask(Signal* signal)
    {
        int32_t result = -1;
        InBlock([&] {
            SigBase* sent = signal;
            ASSERT_EQ(OSUtil::SYNC_RETURNED,
                      OSUtil::SendSynchronousSignal(sent, RFTagHandler::Instance()->GetPid(), nullptr, -1));
            result = signalCast<Signal>(sent)->getResult();
            sent->free();
        });
        return result;
    }
    static std::string HostFile(const std::string& name)
    {
        return FileSystem::FullPath(FileSystem::RAM, std::string("RFDir_") + name + ".rftag");
    }
    static std::vector<uint8_t> File(const std::string& name)
    {
        std::ifstream in(HostFile(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(HostFile(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    int32_t pid() const { return tags->Pid(); }
    // The panics since the last call.
    std::vector<std::string> NewPanics()
    {
        const std::vector<std::string> texts = panics.Texts();
        const std::vector<std::string> fresh(texts.begin() + static_cast<std::ptrdiff_t>(seenPanics), texts.end());
        seenPanics = texts.size();
        return fresh;
    }
    size_t seenPanics = 0;
    std::atomic<bool> stopTicks{false};
    std::unique_ptr<FunctionProcess> ticker;

    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("RFTagBlock", 0, "RFDir", true);
    std::unique_ptr<TagCore> tags = std::make_unique<TagCore>(block, true);
};
}  // namespace

TEST(RFTagSignalsTest, TheRFTagSignalsAreRegisteredAsSignalsByTheirNames)
{
    const std::string listing = SignalRegistry::instance().list(0);
    for (const SignalType* type : {&RFTagAdminSig::classType(), &RFTagJobSig::classType(), &RFTagInterruptSig::classType()})
    {
        SCOPED_TRACE(type->getName());
        EXPECT_EQ(type, SignalRegistry::instance().find(type->getClassId(), SignalRegistry::LIST_SIGNALS));
        EXPECT_NE(std::string::npos, listing.find(" - " + std::string(type->getName()) + "\n"));
    }
    EXPECT_STREQ("RFTagInterruptSig", RFTagInterruptSig::classType().getName());
}

TEST_F(RFTagCoreTest, ANewTransponderGetsAFreshImageAndKeepsItsFieldsThroughAReactivation)
{
    for (const bool direct : {true, false})
    {
        const char* name = direct ? "Direct" : "Slave";
        Register(name, direct, direct ? HITAG2 : HITAG1_AND_2);
        if (direct)
            Run();
        Activate(name);
        // A file of 0x55 bytes, read as invalid and taken as a fresh image with a new id.
        const size_t size = direct ? 448 : 96;
        EXPECT_EQ(std::vector<uint8_t>(size, 0x55), File(name));
        EXPECT_EQ(0, SetAndWait(name, "PP", 0x12345678));
        const std::vector<uint8_t> written = File(name);
        ASSERT_EQ(size, written.size());
        EXPECT_NE(0u, TagBytes::GetBigEndian(written.data(), 4)) << "the INIT puts the new id in";
        EXPECT_EQ(0u, std::count(written.begin() + 11, written.begin() + 16, 0xFF) - 5u);
        Deactivate(name);
        Activate(name);
        EXPECT_EQ(0x12345678u, Field(name, "PP"));
        EXPECT_EQ(written, File(name)) << "an activation leaves an existing file as it is";
    }
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(RFTagCoreTest, AWriteOfWhatTheTransponderHoldsSendsNothingAndLeavesTheTagReady)
{
    Register("Col", true);
    Run();
    Activate("Col");
    EXPECT_EQ(0, SetAndWait("Col", "PP", 7));
    const std::vector<uint8_t> file = File("Col");
    const uint32_t used = TagBytes::GetBigEndian(&file[7], 4);
    std::vector<uint8_t> same(file.begin() + 16, file.begin() + 16 + used);
    auto* write = new TagWriteSig(block, "Col");
    write->setData(same.data());
    write->setBytesUsed(static_cast<int32_t>(used));
    write->setRevision(file[6]);
    EXPECT_EQ(0, Ask(write));
    EXPECT_TRUE(WaitUntil([&] { return Status("Col") == STATUS_READY; })) << "not left Busy";
    EXPECT_EQ(file, File("Col"));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(RFTagCoreTest, AMisuseOfTheRegistrationIsFatalAndRegistersNothing)
{
    const struct
    {
        const char* name;
        int32_t antenna;
        int32_t gain;
        uint8_t phase;
        bool direct;
        uint8_t mask;
        const char* panic;
    } cases[] = {
        {"NineChars", 0, 0, 0, true, 1, "RFTagHandler, tag name too long"},
        {"T", 11, 0, 0, true, 1, "RFTagHandler, invalid antenna"},
        {"T", 0, 4, 0, true, 1, "RFTagHandler, invalid gain"},
        {"T", 0, 0, 64, true, 1, "RFTagHandler, invalid phase"},
        {"T", 0, 0, 0, true, 0, "RFTagHandler, invalid protocol"},
        {"T", 0, 0, 0, false, 4, "RFTagHandler, protocol not supported!"},
        {"T", 0, 0, 0, false, 1, "RFTagHandler, protocol not supported!"},
    };
    for (const auto& c : cases)
    {
        InBlock([&] { RFTagHandler::Instance()->RegisterTag(c.name, c.antenna, c.gain, c.phase, 0, c.direct, 0, c.mask); });
        EXPECT_EQ(std::vector<std::string>{c.panic}, NewPanics());
        EXPECT_EQ(RFTagHandler::STATUS_INVALID, Status(c.name));
    }
}

TEST_F(RFTagCoreTest, ANameIsOneTagPerBlock)
{
    const int32_t other = OSUtil::CreateBlock("RFTagOther", 0, "RFOther", true);
    Register("Col", true);
    FunctionProcess process("RFTagOtherClient", [] { RFTagHandler::Instance()->RegisterTag("Col", 0, 0, 0, 0, true, 0, 1); }, other);
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
    Register("Col", true);
    EXPECT_TRUE(WaitUntil([&] { return !panics.Texts().empty(); }));
    // The tag handler refuses the name as well.
    const std::vector<std::string> texts = panics.Texts();
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), "RFTagHandler: tag already exists"));
    OSUtil::KillBlock(other);
}

TEST_F(RFTagCoreTest, InitDataMustFitTheProtocolsCapacity)
{
    Register("Col", true);
    const std::vector<uint8_t> data(433, 7);
    const struct
    {
        int32_t length;
        int32_t index;
        bool valid;
    } cases[] = {{80, 0, true}, {81, 0, false}, {432, 1, true}, {433, 1, false}, {208, 2, true},
                 {209, 2, false}, {1, 3, false},  {1, -1, false},  {0, 0, false}};
    for (const auto& c : cases)
    {
        InBlock([&] { RFTagHandler::Instance()->SetInitData("Col", data.data(), c.length, c.index); });
        EXPECT_EQ(c.valid ? std::vector<std::string>{} : std::vector<std::string>{"RFTagHandler: invalid init data!"},
                  NewPanics())
            << c.length << " bytes, index " << c.index;
    }
    InBlock([&] { RFTagHandler::Instance()->SetInitData("Col", nullptr, 10, 0); });
    EXPECT_EQ(std::vector<std::string>{"RFTagHandler: invalid init data!"}, NewPanics());
}

TEST_F(RFTagCoreTest, AnActivationWithInitDataPutsThemOnABlankTransponder)
{
    Register("Col", true);
    const std::vector<uint8_t> data{1, 2, 3, 4, 5};
    InBlock([&] { RFTagHandler::Instance()->SetInitData("Col", data.data(), 5, 0); });
    Run();
    InBlock([&] { EXPECT_EQ(0, TagAccess::Activate(pid(), "Col")); });
    EXPECT_TRUE(WaitUntil([&] { return File("Col").size() == 96; }));
    const std::vector<uint8_t> file = File("Col");
    EXPECT_EQ(Crc16(data.data(), data.size(), 0), TagBytes::GetBigEndian(&file[4], 2));
    EXPECT_EQ(1, file[6]);
    EXPECT_EQ(5u, TagBytes::GetBigEndian(&file[7], 4));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + 16));
    EXPECT_EQ(0x55, file[21]);
}

TEST_F(RFTagCoreTest, ADriverErrorPutsTheTagInErrorUntilADeactivation)
{
    Register("Col", true);
    WriteFile("Col", std::vector<uint8_t>(40, 0));  // shorter than the first piece of a read
    Run();
    InBlock([&] { EXPECT_EQ(0, TagAccess::Activate(pid(), "Col")); });
    EXPECT_TRUE(WaitUntil([&] { return Status("Col") == STATUS_ERROR; }));
    auto* activate = new TagActivationSig(block, "Col");
    activate->setJob(0);
    EXPECT_EQ(618, Ask(activate));
    auto* write = new TagWriteSig(block, "Col");
    EXPECT_EQ(618, Ask(write));
    auto* deactivate = new TagActivationSig(block, "Col");
    deactivate->setJob(1);
    EXPECT_EQ(0, Ask(deactivate));
    EXPECT_EQ(STATUS_INACTIVE, Status("Col")) << "at once, without a driver job";
    EXPECT_EQ(std::vector<uint8_t>(40, 0), File("Col"));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(RFTagCoreTest, AnActiveTagRefusesAWriteAndOnlyAnInactiveOneTakesAConfiguration)
{
    Register("Col", true);
    auto configure = [&](std::vector<int32_t> values) {
        auto* signal = new TagConfigurationSig(block, "Col");
        signal->setJob(0);
        signal->setValues(values);
        return Ask(signal);
    };
    // A list too short for its command or a negative value is refused.
    for (const std::vector<int32_t>& values : {std::vector<int32_t>{}, {0}, {1}, {-1}, {0, -2}, {1, -1}})
        EXPECT_EQ(615, configure(values));
    EXPECT_EQ(0, configure({1, 40}));
    auto* get = new TagConfigurationSig(block, "Col");
    get->setJob(1);
    int32_t result = -1;
    std::vector<int32_t> got;
    InBlock([&] {
        SigBase* sent = get;
        ASSERT_EQ(OSUtil::SYNC_RETURNED, OSUtil::SendSynchronousSignal(sent, RFTagHandler::Instance()->GetPid(), nullptr, -1));
        result = signalCast<TagConfigurationSig>(sent)->getResult();
        got = signalCast<TagConfigurationSig>(sent)->getValues();
        sent->free();
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ((std::vector<int32_t>{1, 40}), got);

    InBlock([&] { EXPECT_EQ(0, TagAccess::Activate(pid(), "Col")); });
    Tick();  // the ACT
    EXPECT_TRUE(WaitUntil([&] { return Status("Col") == STATUS_ACTIVE; }));
    EXPECT_EQ(610, Ask(new TagWriteSig(block, "Col")));
    EXPECT_EQ(615, configure({1, 20}));
    EXPECT_EQ(STATUS_ACTIVE, Status("Col"));
    EXPECT_TRUE(File("Col").size() == 448);
}

TEST_F(RFTagCoreTest, ARemovedDirectTagLeavesTheBlockOfTheProxyTags)
{
    Register("Slave", false, HITAG1_AND_2);
    Register("Direct", true);
    InBlock([] { RFTagHandler::Instance()->UnregisterTag("Direct"); });
    EXPECT_TRUE(WaitUntil([&] { return Status("Direct") == RFTagHandler::STATUS_INVALID; }));
    Run();
    Activate("Slave");
    EXPECT_EQ(96u, File("Slave").size());
    EXPECT_TRUE(panics.Texts().empty());
}

namespace
{
// The lines of the scope "TagRfid" that the block's output got, without the file and line prefix.
std::vector<std::string> RfidLines(TraceBlockOutput& output)
{
    std::vector<std::string> lines;
    for (const std::string& line : output.Lines())
        if (const size_t at = line.find("TagRfid, "); at != std::string::npos)
            lines.push_back(line.substr(at));
    return lines;
}
}  // namespace

TEST(RFTagSchedulerTest, ALoneReadyTagIsPolledEverySecondTickAndNotRightAfterItsRead)
{
    TraceServerFixture server;
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("RFTagTraceBlock", 0, "RFTrace", true);
    {
        TraceBlockOutput output(block, "RFTagTraceBlock");
        output.Run([] {
            TraceServer::ExecuteCommand("set TagRfid stream");
            TraceServer::ExecuteCommand("set TagRfid level 3");
        });
        TagCore tags(block, true);
        const int32_t pid = tags.Pid();
        const std::string tag = ", tag = Col (" + std::to_string(block) + ")";
        // One tick, and its lines once one that begins with last has come.
        auto tick = [&](const std::string& last) {
            output.output.Clear();
            output.Run([] { OSUtil::Send(new TimeOverSignal(0, nullptr, 200, 0), RFTagHandler::Instance()->GetPid()); });
            std::vector<std::string> lines;
            EXPECT_TRUE(WaitUntil([&] {
                lines = RfidLines(output);
                return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(last); });
            })) << last;
            return lines;
        };
        // Without tags a tick does nothing: the status answer comes after the tick's work.
        const std::vector<std::string> idle = output.RunAndCollect([] {
            OSUtil::Send(new TimeOverSignal(0, nullptr, 200, 0), RFTagHandler::Instance()->GetPid());
            SigBase* status = new TagStatusSig(0, "None");
            EXPECT_EQ(OSUtil::SYNC_RETURNED, OSUtil::SendSynchronousSignal(status, RFTagHandler::Instance()->GetPid(), nullptr, -1));
            status->free();
        });
        EXPECT_TRUE(std::none_of(idle.begin(), idle.end(), [](const std::string& line) { return line.find("TagRfid") != std::string::npos; }));
        output.Run([&] {
            RFTagHandler::Instance()->RegisterTag("Col", 0, 1, 60, 0, true, 0, 1);
            EXPECT_TRUE(WaitUntil([&] { return TagAccess::GetStatus(pid, "Col") == STATUS_INACTIVE; }));
            EXPECT_EQ(0, TagAccess::Activate(pid, "Col"));
        });
        EXPECT_EQ((std::vector<std::string>{"TagRfid, execute act" + tag, "TagRfid, ACT" + tag + ", gain = 1, phase = 60",
                                            "TagRfid, end ACT" + tag}),
                  tick("TagRfid, end ACT" + tag));
        EXPECT_EQ((std::vector<std::string>{"TagRfid, execute poll" + tag,
                                            "TagRfid, POLL" + tag + ", id = HT-00000000, protocol = HT",
                                            "TagRfid, end POLL" + tag + ", id = HT-00000000, present = 1",
                                            "TagRfid, new tag" + tag + ", id = HT-00000000"}),
                  tick("TagRfid, new tag" + tag + ", id = HT-00000000"));
        const std::vector<std::string> read = tick("TagRfid, invalid data, tag content ignored !!!");
        EXPECT_EQ("TagRfid, execute read" + tag, read.front());
        EXPECT_EQ(5, std::count(read.begin(), read.end(), "TagRfid, READ" + tag + ", block = 0, size = 96"));
        EXPECT_TRUE(WaitUntil([&] { return RfidLines(output).back().starts_with("TagRfid, end READ" + tag + ", bytes used = 0"); }));
        EXPECT_EQ(std::vector<std::string>{"TagRfid, no job"}, tick("TagRfid, no job")) << "no POLL right after the READ";
        EXPECT_EQ("TagRfid, execute poll" + tag, tick("TagRfid, end POLL" + tag + ", id = ").front());
    }
    OSUtil::KillBlock(block);
    EXPECT_TRUE(panics.Texts().empty());
}

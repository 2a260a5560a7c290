/*
 * Drives a resident process purely through its signals and checks what comes back. Controller
 * units go straight from the test's thread to the resident process, and their texts return to that
 * thread's own queue. Instruction lines take another path: a short-lived process inside the block
 * sends them to the parser and collects the answer. What the resident process sends to the slave
 * side ends up in a locked list that the tests search by signal type. Each test gets a freshly
 * built block, stopped one phase short of readiness, so the last phase is triggered by the test
 * that needs it.
 */
#include "ResidentProc.h"

#include "AllocCuSig.h"
#include "CanSlaveAppSig.h"
#include "CoreConfiguration.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "OpenCuSig.h"
#include "Parser.h"
#include "PanicRecorder.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "TimeOverSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
constexpr int32_t TAVOK_PID = 0x10000631;

// The slave core's proxy: keeps what it is sent.
class ProxyStandIn : public RunnableObject
{
public:
    // Runs on the proxy's own process while the test's thread searches the list, hence the lock.
    // The signal is owned by the list from here on.
    void sigHandler(SigBase* signal) override
    {
        std::lock_guard<std::mutex> guard(lock);
        kept.emplace_back(signal);
    }
    // Removes the first kept signal of type T and leaves other types in place. The result is null
    // when none arrives before WaitUntil gives up, so callers check it before use.
    template <class T>
    SignalHandle<T> Take()
    {
        SignalHandle<T> taken;
        WaitUntil([&] {
            // Taken anew for each poll, so the handler can add signals between polls.
            std::lock_guard<std::mutex> guard(lock);
            for (auto each = kept.begin(); each != kept.end(); ++each)
                if (signalCast<T>(each->get()) != nullptr)
                {
                    // The slot gives up ownership before it is erased; otherwise erasing it would
                    // free the signal just taken. The erase invalidates the iterator, so the
                    // search ends there.
                    taken.reset(signalCast<T>(each->release()));
                    kept.erase(each);
                    return true;
                }
            return false;
        });
        return taken;
    }

private:
    std::mutex lock;
    std::vector<SignalHandle<>> kept;
};

// A resident core in a block of its own: a Parser, the resident process and a stand-in of the proxy,
// taken through the INIT phases 1 to 5; the test's thread plays "Tavok".
class ResidentProcTest : public ::testing::Test
{
protected:
    explicit ResidentProcTest(int32_t coreType = 5) : block(OSUtil::CreateBlock("ResidentTestBlock", 0, "", true))
    {
        RegisterExternalProcess("Tavok", TAVOK_PID, block);
        proxyPid = OSUtil::CreateProcess(&proxy, "CanSlaveProxy", 8000, 20, block, 0);
        OSUtil::StartProcess(proxyPid);
        // A process is made in its creator's block and registers only with an init signal of that
        // block, so all of this has to run inside the block.
        InBlock([&] {
            core = std::make_unique<CoreConfiguration>("ResidentTestCore");
            init = new InitSignal(block, 0);
            init->setPid("Tavok", TAVOK_PID);
            init->setPid("CanSlaveProxy", proxyPid);
            // Must precede the two constructors below, which register with the current init
            // signal. It is cleared afterwards so that later processes, such as the runners of
            // InBlock, do not join the phases.
            AppProcess::SetInitSignal(init);
            parser = std::make_unique<Parser>();
            resident = std::make_unique<ResidentProc>(coreType);
            AppProcess::SetInitSignal(nullptr);
            // Processes are made suspended, and a phase advances only when every registered
            // process passes the signal on, so both must run before the first phase.
            parser->Start();
            resident->Start();
            for (int32_t phase = 1; phase <= 5; ++phase)
                runInitPhase(phase, init);
        });
    }
    ~ResidentProcTest() override
    {
        // Both processes end before the init signal, the configuration and the block they live in
        // are taken away.
        resident.reset();
        parser.reset();
        InBlock([&] {
            init->free();
            core.reset();
        });
        (void)OSUtil::KillProcess(proxyPid);  // another process, no time limit: never false
        UnregisterExternalProcess(TAVOK_PID);
        OSUtil::KillBlock(block);
        // Checked last, so a panic during teardown fails the test too.
        EXPECT_TRUE(panics.Texts().empty());
    }

    // Runs body on a temporary process of the block and waits for it to finish, so body may
    // capture the caller's locals by reference.
    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("ResidentTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    void Phase6()
    {
        InBlock([&] { runInitPhase(6, init); });
    }
    // Opens an "EV" unit; false when it is refused.
    bool Open(uint32_t socketId, int32_t controllerId, uint16_t inSize = 1024)
    {
        auto* alloc = new AllocCuSig();
        alloc->setName("EV");
        alloc->setNewSid(socketId);
        alloc->setCid(controllerId);
        alloc->setOutBufferSize(0);
        alloc->setInBufferSize(inSize);
        OSUtil::Send(alloc, resident->GetPid());
        SignalHandle<AllocCuSig> answer = ReceiveSignal<AllocCuSig>(WAIT_UNTIL_BOUND_MS);
        // A missing answer counts as a refusal. True means only that the allocation was granted;
        // nothing is awaited after the open signal.
        if (answer == nullptr || answer->isRejected())
            return false;
        auto* open = new OpenCuSig();
        open->setSid(socketId);
        OSUtil::Send(open, resident->GetPid());
        return true;
    }
    // The next text sent to a controller, "socket:text"; "none" when nothing comes.
    static std::string NextText(int32_t timeoutMs = WAIT_UNTIL_BOUND_MS)
    {
        SignalHandle<TavokSig> unit = ReceiveSignal<TavokSig>(timeoutMs);
        if (unit == nullptr)
            return "none";
        return std::to_string(unit->getSid()) + ":" + unit->dataAsString();
    }
    // The answer line of an instruction: "RA"/"RE", the code, the text.
    std::string Ask(const std::string& line)
    {
        std::string result = "no answer";
        // The sender is the temporary process, so the answer reaches its queue and never mixes
        // with the texts NextText reads on the test's thread.
        InBlock([&] {
            auto* instruction = new InstructionSignal(line);
            instruction->setOccupyCheck(1);
            OSUtil::Send(instruction, Parser::getPid());
            SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS);
            if (answer == nullptr)
                return;
            result = AnswerLine(*answer);
        });
        return result;
    }
    std::string UsbPath(const std::string& name) const { return root.Root() + "USB/" + name; }

    FileSystemTestRoot root;
    PanicRecorder panics;
    int32_t block;
    ProxyStandIn proxy;
    int32_t proxyPid = 0;
    std::unique_ptr<CoreConfiguration> core;
    // Kept after construction because Phase6 sends the same signal round again; freed in the
    // destructor.
    InitSignal* init = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<ResidentProc> resident;
};

TEST_F(ResidentProcTest, AControllerIsToldTheResidentFirmwareAtOnceAndReadinessWithPhaseSix)
{
    ASSERT_TRUE(Open(0x101, 1));
    EXPECT_EQ("257:EC 00004", NextText());
    // Absence can only be shown by waiting out the whole time, so the wait is short.
    EXPECT_EQ("none", NextText(50));
    Phase6();
    EXPECT_EQ("257:EC 00010", NextText());
    ASSERT_TRUE(Open(0x102, 2));
    EXPECT_EQ("258:EC 00004", NextText());
    EXPECT_EQ("258:EC 00010", NextText());
    // At most one unit per controller, two in all, each with an input buffer above 32 bytes.
    EXPECT_FALSE(Open(0x103, 1));
    EXPECT_FALSE(Open(0x104, 3));
}

TEST_F(ResidentProcTest, ASmallInputBufferIsRefused)
{
    // The limit is exclusive: 32 is refused, 33 accepted. The refused attempt does not use up
    // controller 1's single unit.
    EXPECT_FALSE(Open(0x101, 1, 32));
    EXPECT_TRUE(Open(0x102, 1, 33));
}

TEST_F(ResidentProcTest, UsbFilesAreWrittenAtTheTopReadAndDeleted)
{
    // The directory is dropped and the name's stem cut to eight characters: "dir/longfilename.txt"
    // is stored as "longfile.txt".
    EXPECT_EQ("RA 00000 ~USB:WR \"dir/longfilename.txt\",\"some text\"", Ask("~USB:WR \"dir/longfilename.txt\",\"some text\""));
    std::ifstream written(UsbPath("longfile.txt"));
    EXPECT_EQ("some text", std::string(std::istreambuf_iterator<char>(written), {}));
    EXPECT_EQ("RA 00000 ~USB:RD \"longfile.txt\",\"some text\"", Ask("~USB:RD \"longfile.txt\""));

    // A read returns at most 256 characters, so 44 of these 300 are left out.
    std::ofstream(UsbPath("big.txt")) << std::string(300, 'x');
    EXPECT_EQ("RA 00000 ~USB:RD \"big.txt\",\"" + std::string(256, 'x') + "\"", Ask("~USB:RD \"big.txt\""));
    EXPECT_EQ("RA 00000 ~USB:DEL \"big.txt\"", Ask("~USB:DEL \"big.txt\""));
    EXPECT_FALSE(std::filesystem::exists(UsbPath("big.txt")));
}

TEST_F(ResidentProcTest, FileCommandsThatFailOrLeaveTheDriveAnswer250)
{
    // The file really exists, so the commands naming it fail for leaving the drive, not for a
    // missing file.
    std::ofstream(root.Root() + "FLASH/secret.txt") << "secret";
    const char* const failing[] = {
        "~USB:RD \"missing.txt\"",   "~USB:RD \"../FLASH/secret.txt\"", "~USB:RD \"/etc/hostname\"",
        "~USB:RD \"\"",              "~USB:DEL \"missing.txt\"",        "~USB:DEL \"../FLASH/secret.txt\"",
        "~USB:DEL \"\"",             "~USB:WR \"a\\\\b.txt\",\"x\"",
    };
    for (const char* command : failing)
        EXPECT_EQ("RE 00250 ", Ask(command).substr(0, 9)) << command;
    EXPECT_TRUE(std::filesystem::exists(root.Root() + "FLASH/secret.txt"));
    // Without the USB drive every file command fails.
    std::filesystem::remove_all(root.Root() + "USB");
    EXPECT_EQ("RE 00250 ", Ask("~USB:WR \"a.txt\",\"x\"").substr(0, 9));
}

TEST_F(ResidentProcTest, ThePanicTextComesFromTheSlaveOnceItIsConnected)
{
    EXPECT_EQ("RA 00000 ~PANIC \"not available\"", Ask("~PANIC?"));
    SignalHandle<CanSlaveAppRegSig> registration = proxy.Take<CanSlaveAppRegSig>();
    ASSERT_NE(nullptr, registration);
    EXPECT_EQ(2, registration->getGroup());
    OSUtil::Send(new CanSlaveAppConSig(), resident->GetPid());
    SignalHandle<CanSlaveAppDataSig> request = proxy.Take<CanSlaveAppDataSig>();
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(2, request->getGroup());
    EXPECT_EQ(2, request->getCommand());
    uint8_t asked[3] = {};
    EXPECT_EQ(3, request->copyData(asked, 3));
    EXPECT_EQ(0x80, asked[2]);

    // The length byte counts the zero; the text ends at the first zero and within the data received.
    const struct
    {
        // Built with an explicit size because the data holds zeros, at which a plain literal would
        // end. In the first row three leading bytes, the last being length 6, precede "oops!" and
        // its zero: 9 bytes.
        std::string data;
        const char* text;
    } answers[] = {
        {std::string("\0\0\x06oops!\0", 9), "oops!"},
        {std::string("\0\0\x80" "dummy panic message\0\0\0", 25), "dummy panic message"},
        {std::string("\0\0\x00" "ignored", 10), "dummy panic message"},
        {std::string("\0\0\x09" "cut", 6), "cut"},
    };
    // Order matters: the third row has length 0 and leaves the second row's text standing. The
    // fourth announces 9 bytes but brings 3, giving "cut".
    for (const auto& each : answers)
    {
        auto* bytes = new uint8_t[each.data.size()];
        std::memcpy(bytes, each.data.data(), each.data.size());
        // Sent under the proxy's pid, and queued before Ask starts, so the new text is in place
        // when the question arrives.
        OSUtil::SendAs(new CanSlaveAppDataSig(2, 2, bytes, static_cast<uint8_t>(each.data.size())), resident->GetPid(),
                       proxyPid);
        EXPECT_EQ(std::string("RA 00000 ~PANIC \"") + each.text + "\"", Ask("~PANIC?")) << each.text;
    }
}

TEST_F(ResidentProcTest, IdentifyRunsThirtyTicks)
{
    auto ticks = [&](int count) {
        for (int tick = 0; tick < count; ++tick)
            OSUtil::Send(new TimeOverSignal(0, nullptr, 100, 0), resident->GetPid());
        // Handled in order: the answer comes after the ticks.
        EXPECT_EQ("RA 00000 ~PANIC \"not available\"", Ask("~PANIC?"));
    };
    EXPECT_EQ("RA 00000 IDN", Ask("IDN"));
    EXPECT_EQ(30, resident->getIdentifyCount());
    ticks(10);
    EXPECT_EQ(20, resident->getIdentifyCount());
    // Ten ticks took 30 down to 20; 25 more would pass zero, yet the count stops at 0.
    ticks(25);
    EXPECT_EQ(0, resident->getIdentifyCount());
}
}  // namespace

// The result data process in a block of its own with the parser and the list unit: as a dynamic core
// makes it, its start on the storage process, its sources, the "DABUF:" commands and lists, and a
// reader that gets the stored records back by consecutive number.
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DynamicCoreParts.h"
#include "DynamicCoreSetup.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "ListCuProcess.h"
#include "ListSignal.h"
#include "MoccaTestSupport.h"
#include "OSUtilBlock.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "OpenResultCuSignal.h"
#include "PanicRecorder.h"
#include "Parser.h"
#include "ReStoByteOrder.h"
#include "RegisterResultSourceSignal.h"
#include "ResultDataSignalProcess.h"
#include "SendResultDataSignal.h"
#include "SignalHandle.h"
#include "StorageResultDataFlushSignal.h"
#include "StorageResultDataSignal.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

TEST(ResultDataSignalProcessTest, TheCorePartIsMadeWithTheStorageSizeOfTheCoresConfiguration)
{
    const int32_t block = OSUtil::CreateBlock("ResultDataBlock", 0, "", true);
    std::unique_ptr<AppProcess> made;
    {
        // The configuration exists only while this process body runs. The part has to take its
        // storage size during its making, and the checks below read it after the configuration is
        // gone.
        FunctionProcess core(
            "ResultDataCoreMain",
            [&] {
                const CoreConfiguration configuration("ResultDataCore");
                made.reset(DynamicCoreParts::MakeProcess("ResultDataSignalProcess", DynamicCoreSetup{}));
            },
            block);
        ASSERT_TRUE(WaitUntil([&] { return core.Finished(); }));
    }
    auto* process = dynamic_cast<ResultDataSignalProcess*>(made.get());
    ASSERT_NE(nullptr, process);
    EXPECT_EQ(std::string("ResultDataSignalProcess"), process->GetName());
    // 524288 bytes are 1024 blocks of 512 bytes.
    EXPECT_EQ(524288u, process->GetStorageSize());
    // The process was made in the block, so it goes before the block is killed.
    made.reset();
    OSUtil::KillBlock(block);
}

namespace
{
constexpr int32_t CONTROLLER = 9;
constexpr int32_t CU = 77;
// As large as the record size that the tests register for "RAWD", so each of its records fits into
// a reader's buffer.
constexpr uint16_t CAPACITY = 4380;

// A process that stands for a result unit: it sends its requests to the result process and keeps the
// number of each record that comes back in one, asking again at once unless told to hold.
class ReaderStandIn
{
public:
    ReaderStandIn(int32_t block, int32_t resultProcess)
        : resultProcess(resultProcess), process("ReaderStandIn", [this] { Run(); }, block)
    {
    }
    int32_t Pid() const { return process.Pid(); }
    std::vector<uint32_t> Numbers()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return numbers;
    }

private:
    void Run()
    {
        for (;;)
        {
            SignalHandle<> signal(OSUtil::Receive(nullptr, -1));
            // The cast gives null for a signal of another kind, which the handle then frees on the
            // way to the next round.
            auto* request = signalCast<SendResultDataSignal>(signal.get());
            if (request == nullptr)
                continue;
            uint8_t* buffer = nullptr;
            uint16_t length = 0;
            uint16_t capacity = 0;
            bool owns = false;
            // The buffer is taken out and attached again with length 0, so the same memory serves
            // for the next record and the ownership flag travels with it.
            request->TakeMessage(buffer, length, capacity, owns);
            {
                // The lock covers just the list that the test thread reads, not the sending.
                std::lock_guard<std::mutex> guard(mutex);
                // A record begins with its number in four bytes, high byte first. A shorter
                // message has none and is not counted.
                if (length >= 4)
                    numbers.push_back(ReStoByteOrder::GetBigU32(buffer));
            }
            request->AttachMessage(buffer, 0, capacity, owns);
            // release gives the signal away, otherwise the handle would free it after it has been
            // sent.
            OSUtil::Send(signal.release(), resultProcess);
        }
    }

    int32_t resultProcess;
    std::mutex mutex;
    std::vector<uint32_t> numbers;
    // Declared last on purpose of order: its body uses the members above, so they must exist
    // before it runs and must outlive it.
    FunctionProcess process;
};

// Builds a small core for each test in a block of its own and takes it down again. Tests talk to
// the result process only through signals and commands, which it handles on its own time, so they
// poll with WaitUntil for an effect instead of expecting it right after a call.
class ResultDataProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        block = OSUtil::CreateBlock("ResultDataProcessBlock", 0, "", true);
        RunInBlock([&] {
            core = std::make_unique<CoreConfiguration>("ResultDataTestCore");
            initSignal = new InitSignal(block, 0);
            // The init signal is set for the time in which the three processes are constructed and
            // cleared before they start.
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            listUnit = std::make_unique<ListCuProcess>();
            result = std::make_unique<ResultDataSignalProcess>(-1, core->GetResultStorageSize());
            AppProcess::SetInitSignal(nullptr);
            // The list unit's other producers are not part of this core.
            for (const char* name : {"ParameterHandler", "Cosy", "RawDataManagerProcess", "Tavok"})
                initSignal->setPid(name, result->GetPid());
            // All three processes are started before the first init phase, and the phases then run
            // in rising order from 1 to 6.
            for (AppProcess* process : std::initializer_list<AppProcess*>{parser.get(), listUnit.get(), result.get()})
                process->Start();
            for (int32_t phase = 1; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
        // It only lends its pid to the records; the signals it gets are dropped.
        source = std::make_unique<FunctionProcess>(
            "ResultSource",
            [] {
                for (;;)
                    SignalHandle<> dropped(OSUtil::Receive(nullptr, -1));
            },
            block);
    }
    void TearDown() override
    {
        // The texts must match in number and order. They are compared before the shutdown begins,
        // so this covers the setup and the body of the test.
        EXPECT_EQ(expectedPanics, panics.Texts());
        // The reader sends to the result process and the source lends its pid to records, so both
        // end before the core is shut down.
        reader.reset();
        source.reset();
        RunInBlock([&] {
            auto* deInit = new DeInitSignal(block, 0);
            // The pids are copied from the init signal, so the shutdown phases reach the same
            // processes. The init signal must therefore live until here, and it is freed further
            // down.
            deInit->copyPids(initSignal);
            runDeInitPhases(deInit);
            deInit->free();
        });
        result.reset();
        listUnit.reset();
        parser.reset();
        initSignal->free();
        // The configuration was made inside the block and is destroyed there too, after the
        // processes and before the block goes.
        RunInBlock([&] { core.reset(); });
        OSUtil::KillBlock(block);
    }

    // The leading :: is needed because this member hides the free function of the same name.
    void RunInBlock(const std::function<void()>& body) { ::RunInBlock(block, body); }
    // A signal to the result process from the source process.
    void FromSource(SigBase* signal)
    {
        // The signal carries the pid of the source process as its sender. A stored record names no
        // source itself, so this pid is what ties it to the name registered from the same process.
        RunInBlock([&] { OSUtil::SendAs(signal, result->GetPid(), source->Pid()); });
    }
    void Register(const char* name, uint16_t size) { FromSource(new RegisterResultSourceSignal(name, size)); }
    // A record of the length, its bytes after the number telling the value.
    void Store(uint16_t length, uint8_t value, const ResultDataId& id = ResultDataId())
    {
        auto* signal = new StorageResultDataSignal();
        // The signal takes over the bytes with the flag true below, so nothing is freed here.
        auto* bytes = new uint8_t[length];
        std::fill(bytes, bytes + length, value);
        signal->SetData(bytes, length, true);
        signal->SetId(id.BatchID, id.AnaID, id.RunID);
        FromSource(signal);
    }
    std::string Ask(const std::string& line, int32_t controllerId = CONTROLLER)
    {
        return AskInBlock(block, line, controllerId);
    }
    std::vector<std::string> List(const std::string& keyword)
    {
        std::vector<std::string> lines;
        RunInBlock([&] {
            // The job is added and made the current one with nextJob before the signal leaves, and
            // the result process sends the signal back with its lines.
            auto* list = new ListSignal();
            list->addJob(result->GetPid(), keyword, "");
            (void)list->nextJob();
            OSUtil::Send(list, result->GetPid());
            SignalHandle<ListSignal> answer = ReceiveSignal<ListSignal>(5000);
            // If no answer comes within the timeout, the list stays empty and the comparison in
            // the test fails, without a null access.
            for (uint32_t index = 0; answer != nullptr && index < answer->lineCount(); ++index)
                lines.push_back(answer->line(index));
        });
        return lines;
    }
    // Opens read access for the reader on the source; the result code.
    int32_t Open(const char* name, int32_t controllerId = CONTROLLER, int32_t cuId = CU)
    {
        // Not one of the result codes the tests expect, so a missing answer can't pass for a
        // result.
        int32_t code = -99;
        RunInBlock([&] {
            OSUtil::Send(new OpenResultCuSignal(name, controllerId, cuId), result->GetPid());
            SignalHandle<OpenResultCuSignal> answer = ReceiveSignal<OpenResultCuSignal>(5000);
            if (answer != nullptr)
                code = answer->GetResult();
        });
        return code;
    }
    // A reader with the given number of buffers, all sent to the result process.
    void StartReader(int buffers)
    {
        // The reader must exist first, as its pid is needed as the sender of the requests.
        reader = std::make_unique<ReaderStandIn>(block, result->GetPid());
        RunInBlock([&] {
            for (int count = 0; count < buffers; ++count)
            {
                auto* request = new SendResultDataSignal(CU);
                request->AttachMessage(new uint8_t[CAPACITY], 0, CAPACITY, true);
                // Sent in the reader's name, so the filled requests go to the reader and not to
                // the process that runs this body.
                OSUtil::SendAs(request, result->GetPid(), reader->Pid());
            }
        });
    }
    void Ticks(int count)
    {
        RunInBlock([&] {
            // The ticks are sent by hand, so a test decides how many have passed and doesn't
            // depend on real time.
            for (int tick = 0; tick < count; ++tick)
                OSUtil::Send(new TimeOverSignal(0, nullptr, 1000, 0), result->GetPid());
        });
    }

    // The panics a test expects; any other is a failure.
    PanicRecorder panics;
    std::vector<std::string> expectedPanics;
    int32_t block = 0;
    std::unique_ptr<CoreConfiguration> core;
    // A plain pointer that TearDown frees by hand once the processes are gone.
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<ListCuProcess> listUnit;
    std::unique_ptr<ResultDataSignalProcess> result;
    std::unique_ptr<FunctionProcess> source;
    std::unique_ptr<ReaderStandIn> reader;
};

TEST_F(ResultDataProcessTest, TheCommandsAnswerForASourceAndRefuseUnknownOnesAndControllersWithoutAccess)
{
    Register("RAWD", 4380);
    const std::string pid = std::to_string(source->Pid());
    // The registration is handled asynchronously, so the test waits until the source is known
    // before it compares exact answers.
    ASSERT_TRUE(WaitUntil([&] { return Ask("DABUF:SRC? \"RAWD\"").rfind("RA", 0) == 0; }));
    struct Exchange
    {
        std::string line;
        std::string answer;
    };
    // The refusals differ by cause: 620 for an unknown name or pid, 621 for a known source with
    // nothing stored to answer from, and 622 for a controller that has not opened the source.
    // BRACKETS:SET gives 622 although no bracket exists either, so the missing access decides. The
    // memory figure is cut and not rounded: 1022 * 512 / 1048576 is 0.499 and reads 0.49.
    const Exchange exchanges[] = {
        // 1022 blocks of 512 bytes: 0.499 MiB, with two decimals.
        {"DABUF:MEM?", "RA 00000 DABUF:MEM \"RAM\",0.49"},
        {"DABUF:SRC? \"RAWD\"", "RA 00000 DABUF:SRC \"RAWD\"," + pid},
        {"DABUF:SRC? \"NONE\"", "RE 00620 DABUF:SRC \"NONE\""},
        {"DABUF:ID? " + pid, "RA 00000 DABUF:ID " + pid + ",\"RAWD\""},
        {"DABUF:ID? 12345", "RE 00620 DABUF:ID 12345"},
        {"DABUF:CONUM? \"RAWD\"", "RE 00621 DABUF:CONUM \"RAWD\""},
        {"DABUF:SET \"RAWD\",0", "RE 00622 DABUF:SET \"RAWD\",0"},
        {"DABUF:CONUM:SET \"RAWD\",1", "RE 00622 DABUF:CONUM:SET \"RAWD\",1"},
        {"DABUF:BRACKETS? \"RAWD\",0,5,1", "RE 00621 DABUF:BRACKETS \"RAWD\",0,5,1"},
        {"DABUF:BRACKETS:SET \"RAWD\",0,5,0", "RE 00622 DABUF:BRACKETS:SET \"RAWD\",0,5,0"},
    };
    for (const Exchange& each : exchanges)
    {
        SCOPED_TRACE(each.line);
        EXPECT_EQ(each.answer, Ask(each.line));
    }
}

TEST_F(ResultDataProcessTest, ARefusedRegistrationRegistersNothingAndASecondRefusalIsNoDuplicate)
{
    // Too large a record is refused, twice.
    Register("BIG", 20000);
    Register("HUGE", 20000);
    Register("RAWD", 4380);
    // Two lines are the heading and a single source. All three registrations come from the same
    // process, and just the last one leaves an entry.
    ASSERT_TRUE(WaitUntil([&] { return List("DABUF:SRC").size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"DABUF:SRC", "DABUF:SRC RAWD," + std::to_string(source->Pid())}),
              List("DABUF:SRC"));
    // One text for each refused registration, and nothing more for the second.
    expectedPanics = {"ResultDataSignalProcess: Registration failed", "ResultDataSignalProcess: Registration failed"};
}

TEST_F(ResultDataProcessTest, ARecordIsWrittenOnTheTenthTickOrAtOnceOnAFlushAndAReaderGetsItBack)
{
    Register("RAWD", 4380);
    ASSERT_EQ(0, Open("RAWD"));
    // The refusals in turn: the same socket again gives 11, another socket for the same controller
    // and source gives 12, and an unknown source gives 10 even for a fresh controller and socket.
    EXPECT_EQ(11, Open("RAWD"));
    EXPECT_EQ(12, Open("RAWD", CONTROLLER, CU + 1));
    EXPECT_EQ(10, Open("NONE", CONTROLLER + 1, CU + 2));
    // Three buffers are enough for any number of records, because the reader sends each one back
    // after use.
    StartReader(3);
    ASSERT_EQ("RA 00000 DABUF:SET \"RAWD\",2", Ask("DABUF:SET \"RAWD\",2"));
    Store(100, 1);
    // A partly filled collection waits for ten ticks.
    Ticks(9);
    // After nine ticks the record is still in the open collection, so the source has no numbers
    // and the answer is 621. The tenth tick writes it, and CONUM then gives 1,1 as the first and
    // last number.
    ASSERT_TRUE(WaitUntil([&] { return Ask("DABUF:CONUM? \"RAWD\"").rfind("RE 00621", 0) == 0; }));
    Ticks(1);
    ASSERT_TRUE(WaitUntil([&] { return Ask("DABUF:CONUM? \"RAWD\"") == "RA 00000 DABUF:CONUM \"RAWD\",1,1"; }));
    EXPECT_TRUE(WaitUntil([&] { return reader->Numbers() == std::vector<uint32_t>{1}; }));
    // A flush writes at once; with an empty collection it writes nothing.
    Store(100, 2);
    Store(100, 3);
    FromSource(new StorageResultDataFlushSignal());
    // The first flush has emptied the collection. The second must not use up a number, which the
    // last number 3 below confirms.
    FromSource(new StorageResultDataFlushSignal());
    EXPECT_TRUE(WaitUntil([&] { return reader->Numbers() == std::vector<uint32_t>{1, 2, 3}; }));
    EXPECT_EQ("RA 00000 DABUF:CONUM \"RAWD\",1,3", Ask("DABUF:CONUM? \"RAWD\""));
    EXPECT_EQ((std::vector<std::string>{"DABUF:CONUM", "DABUF:CONUM RAWD,1,3"}), List("DABUF:CONUM"));
}

TEST_F(ResultDataProcessTest, AStoredRunIsFoundByItsBracketAndReadFromItsStart)
{
    Register("RAWD", 4380);
    // This record lies before the run and gets number 1. The next two share an id and get 2 and 3,
    // so their bracket starts at number 2.
    Store(100, 1);
    Store(100, 2, ResultDataId(0, 5, 1));
    Store(100, 3, ResultDataId(0, 5, 1));
    FromSource(new StorageResultDataFlushSignal());
    ASSERT_TRUE(WaitUntil([&] { return Ask("DABUF:CONUM? \"RAWD\"") == "RA 00000 DABUF:CONUM \"RAWD\",1,3"; }));
    // The batch 0 matches any batch; the answer carries the bracket's id and its first number.
    const std::string found = Ask("DABUF:BRACKETS? \"RAWD\",0,5,1");
    // rfind with position 0 matches only at the start of the answer, so the fields after the first
    // number are left open.
    EXPECT_EQ(0u, found.rfind("RA 00000 DABUF:BRACKETS \"RAWD\",0,5,1,2,", 0)) << found;
    const std::vector<std::string> runs = List("DABUF:RUNS");
    // The line gives the source, the analysis and run numbers stored with the records, and the
    // first number of the run.
    EXPECT_EQ((std::vector<std::string>{"DABUF:RUNS", "DABUF:RUNS RAWD,5,1,2"}), runs);
    ASSERT_EQ(0, Open("RAWD"));
    // The buffers arrive before a start is set. Record 1 must not reach the reader, so opening the
    // access alone may not send anything.
    StartReader(2);
    // A run of 0 matches any run.
    const std::string set = Ask("DABUF:BRACKETS:SET \"RAWD\",0,5,0");
    EXPECT_EQ(0u, set.rfind("RA 00000 DABUF:BRACKETS:SET \"RAWD\",0,5,1,2,", 0)) << set;
    EXPECT_TRUE(WaitUntil([&] { return reader->Numbers() == std::vector<uint32_t>{2, 3}; }));
    // The whole list: sources, numbers, brackets and runs.
    const std::vector<std::string> all = List("DABUF:*");
    // Four headings, each followed by one line for the only source, bracket or run. That puts the
    // headings at the even places.
    ASSERT_EQ(8u, all.size());
    EXPECT_EQ("DABUF:SRC", all[0]);
    EXPECT_EQ("DABUF:CONUM", all[2]);
    EXPECT_EQ("DABUF:BRACKETS", all[4]);
    EXPECT_EQ("DABUF:RUNS", all[6]);
}

TEST_F(ResultDataProcessTest, AnUnknownTokenForTheProcessIsAPanicAndNotAcknowledged)
{
    Register("RAWD", 4380);
    ASSERT_TRUE(WaitUntil([&] { return Ask("DABUF:SRC? \"RAWD\"").rfind("RA", 0) == 0; }));
    // The start value -1 would mean that no answer came, so the 0 below shows a signal that came
    // back without being acknowledged.
    int32_t ack = -1;
    RunInBlock([&] {
        // Sent straight to the result process, past the parser, so that a token it has no case for
        // can reach it.
        auto* command = new TotabSignal(11899);
        command->setCuId(CONTROLLER);
        OSUtil::Send(command, result->GetPid());
        SignalHandle<TotabSignal> answer = ReceiveSignal<TotabSignal>(5000);
        if (answer != nullptr)
            ack = answer->getAck();
    });
    EXPECT_EQ(0, ack);
    // TearDown compares this with the recorded texts, so the test fails if the panic does not
    // occur.
    expectedPanics = {"ResultStorage: unknown token"};
}
}  // namespace

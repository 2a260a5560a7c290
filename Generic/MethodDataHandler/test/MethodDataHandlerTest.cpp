#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FileSystem.h"
#include "FileSystemTestRoot.h"
#include "InitSignal.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "ListCuProcess.h"
#include "ListSignal.h"
#include "MethodDataHandler.h"
#include "MoccaTestSupport.h"
#include "ModifyInfoEventAgent.h"
#include "NVRAMHandler.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "Parser.h"
#include "ProcessTestSupport.h"
#include "SignalHandle.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// An event as its type and number ("V206").
std::string EventName(const EventSignal& event)
{
    return event.getTypeChar() + std::to_string(event.getEventId());
}

// The parameter handler's part in a save: it answers the HOME and TT list jobs with a keyword line
// and instructions that the service itself understands, so that a replay of the saved method is
// accepted by the parser. It accepts the commands a test registers for it and keeps the controller
// ids of its commands and jobs. Once told to hold them, it keeps the jobs until a test signal
// (OtherSig) releases them.
class SetupProducer : public AppProcess
{
public:
    SetupProducer() : AppProcess("ParameterHandler", 20, 8000, 0) {}
    ~SetupProducer() override
    {
        (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
        for (ListSignal* job : held)
            job->free();
    }

    void sigHandler(SigBase* signal) override
    {
        if (auto* command = signalCast<TotabSignal>(signal))
        {
            keep(command->getCuId());
            command->setReplyCode(0);
            command->setAck(1);
            command->ReturnToSender();
            return;
        }
        if (signalCast<OtherSig>(signal) != nullptr)
        {
            signal->free();
            hold = false;
            for (ListSignal* job : held)
                answer(job);
            held.clear();
            return;
        }
        auto* job = signalCast<ListSignal>(signal);
        if (job == nullptr)
        {
            handleSystemSignal(signal);
            return;
        }
        keep(job->getCuId());
        if (hold)
            held.push_back(job);
        else
            answer(job);
    }
    // Keeps the jobs that come next; call before the producer's first job of the test.
    void HoldJobs() { hold = true; }
    std::vector<int32_t> CuIds()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return cuIds;
    }

private:
    static void answer(ListSignal* job)
    {
        job->addLine(job->getListingId() == 1 ? "HOME" : "TT");
        job->addLine(job->getListingId() == 1 ? "FILE:ANNO?" : "FILE:AMET?");
        job->returnToRequester();
    }
    void keep(int32_t cuId)
    {
        std::lock_guard<std::mutex> guard(mutex);
        cuIds.push_back(cuId);
    }
    std::mutex mutex;
    std::vector<int32_t> cuIds;
    std::atomic<bool> hold{false};
    std::vector<ListSignal*> held;  // on the producer's thread only
};

// A module-like core's method data in a block of their own with the parser, the list unit and the
// setup producer and a real event controller, on a file system of the test's, through the INIT phases 1 to 6.
class MethodDataHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core = std::make_unique<ControllerBlock>("MethodDataBlock",
                                                 [&](InitSignal&) {
                                                     PrepareBlock();
                                                     parser = std::make_unique<Parser>();
                                                     producer = std::make_unique<SetupProducer>();
                                                     listUnit = std::make_unique<ListCuProcess>();
                                                     service = std::make_unique<MethodDataHandler>(ModuleLike());
                                                     parser->Start();
                                                     producer->Start();
                                                     listUnit->Start();
                                                     service->Start();
                                                 },
                                                 &EventName);
        core->runPhases(6);
    }
    void TearDown() override
    {
        service.reset();
        listUnit.reset();
        producer.reset();
        parser.reset();
        core->run([&] { FinishBlock(); });
        core.reset();
    }
    // Whether the service is made as a module-like core's (files on FLASH) or another core's (on RAM).
    virtual bool ModuleLike() const { return true; }
    // Runs in the block before its processes are made, and after they are gone.
    virtual void PrepareBlock() {}
    virtual void FinishBlock() {}

    // The answer line of an instruction: "RA" or "RE", the code, the text.
    std::string Ask(const std::string& line)
    {
        std::string result = "no answer";
        core->run([&] {
            OSUtil::Send(new InstructionSignal(line), Parser::getPid());
            SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(5000);
            if (answer == nullptr)
                return;
            result = AnswerLine(*answer);
        });
        return result;
    }
    std::string Code(const std::string& line) { return Ask(line).substr(0, 8); }
    // The lines of a METH listing job with arguments.
    Strings ListMethods(const std::string& arguments)
    {
        Strings lines;
        core->run([&] {
            auto* job = new ListSignal();
            job->addJob(service->GetPid(), 7, arguments);
            (void)job->nextJob();
            OSUtil::Send(job, service->GetPid());
            SignalHandle<ListSignal> answer = ReceiveSignal<ListSignal>(5000);
            if (answer == nullptr)
                return;
            for (uint32_t index = 0; index < answer->lineCount(); ++index)
                lines.push_back(answer->line(index));
        });
        return lines;
    }
    // The host path of a path on the service's drive.
    std::string HostPath(const std::string& path) const
    {
        return FileSystem::FullPath(ModuleLike() ? FileSystem::FLASH : FileSystem::RAM, path);
    }
    std::string Content(const std::string& path) const
    {
        std::ifstream in(HostPath(path), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    void Put(const std::string& path, const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(HostPath(path)).parent_path());
        std::ofstream(HostPath(path), std::ios::binary) << text;
    }
    bool WaitForEvent(const std::string& event)
    {
        return WaitUntil([&] {
            const Strings events = core->events().Entries();
            return std::find(events.begin(), events.end(), event) != events.end();
        });
    }
    bool WaitForTrigger(int32_t trigger)
    {
        return WaitUntil([&] {
            const std::vector<int32_t> triggers = core->controller().getTriggers();
            return std::find(triggers.begin(), triggers.end(), trigger) != triggers.end();
        });
    }
    // Forgets the triggers and events so far.
    void Clear()
    {
        core->takeTriggers();
        core->events().Take();
    }

    PanicRecorder panics;
    FileSystemTestRoot root;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<SetupProducer> producer;
    std::unique_ptr<ListCuProcess> listUnit;
    std::unique_ptr<MethodDataHandler> service;
    std::unique_ptr<ControllerBlock> core;
};

TEST_F(MethodDataHandlerTest, ASavedMethodIsWrittenWhenTheListAnswerIsCompleteAndLoadsBack)
{
    EXPECT_EQ("RA 00000", Code("FILE:ANNO \"first run\""));
    EXPECT_EQ("RA 00000 FILE:STAT \"\",1,102400,32400,0", Ask("FILE:STAT?"));
    EXPECT_EQ("RA 00000", Code("FILE:SAVE \"m1\""));
    ASSERT_TRUE(WaitForEvent("V206"));
    EXPECT_EQ("@@ANNOTATION\nfirst run\n@@HOME\nFILE:ANNO?\n@@TT\nFILE:AMET?\n", Content("FileData/Meth/m1"));
    EXPECT_EQ("\n", Content("FileData/Admin/m1.act"));
    EXPECT_EQ("RA 00000 FILE:STAT \"m1\",0,102400,32400,1", Ask("FILE:STAT?"));
    EXPECT_EQ("RE 00201", Code("FILE:SAVE \"m1\""));
    EXPECT_EQ((Strings{"METH", "\"m1\",\"first run\""}), ListMethods(""));
    EXPECT_EQ((Strings{"METH:*", "\"m1\",\"first run\""}), ListMethods("*"));
    EXPECT_EQ((Strings{"METH:m1", "FILE:ANNO?", "AT:DEL", "FILE:AMET?"}), ListMethods("m1"));

    // The time table's marker replays as "AT:DEL", which this core's parser does not know.
    Clear();
    EXPECT_EQ("RE 00204", Code("FILE:FLOD \"m1\""));
    EXPECT_EQ(std::vector<int32_t>{}, core->takeTriggers());
    EXPECT_EQ(Strings{}, core->events().Take());
    Put("FileData/Meth/m2", "@@ANNOTATION\nsecond\n@@HOME\nFILE:ANNO?\n");
    EXPECT_EQ("RA 00000 FILE:FLOD \"m2\",\"*\"", Ask("FILE:FLOD \"m2\""));
    EXPECT_TRUE(WaitForEvent("V207"));
    EXPECT_EQ("RA 00000 FILE:ANNO \"second\"", Ask("FILE:ANNO?"));
    EXPECT_EQ("RA 00000 FILE:STAT \"m2\",0,102400,32400,2", Ask("FILE:STAT?"));
    EXPECT_EQ("RA 00000 FILE:FIRS \"m1\"", Ask("FILE:FIRS?"));
    EXPECT_EQ("RA 00000 FILE:NEXT \"m2\"", Ask("FILE:NEXT? \"m1\"").substr(0, 25));
    EXPECT_EQ("RE 00300", Code("FILE:NEXT? \"m2\""));
    EXPECT_EQ("RE 00200", Code("FILE:NEXT? \"zz\""));
}

TEST_F(MethodDataHandlerTest, AnOverwrittenMethodStaysWholeAndModifiedUntilTheSavesTextIsComplete)
{
    const std::string old = "@@ANNOTATION\nold\n@@HOME\nFILE:ANNO?\n";
    Put("FileData/Meth/m", old);
    ASSERT_EQ("RA 00000", Code("FILE:FLOD \"m\""));
    ASSERT_EQ("RA 00000", Code("FILE:ANNO \"new\""));
    producer->HoldJobs();
    Clear();
    EXPECT_EQ("RA 00000", Code("FILE:FSAV \"m\""));
    EXPECT_EQ(old, Content("FileData/Meth/m"));
    EXPECT_EQ("RA 00000 FILE:STAT \"m\",1,102400,32400,1", Ask("FILE:STAT?")) << "the save's temporary file is no method";
    EXPECT_EQ((Strings{"METH", "\"m\",\"old\""}), ListMethods(""));

    core->run([&] { OSUtil::Send(new OtherSig(), producer->GetPid()); });
    ASSERT_TRUE(WaitForEvent("V206"));
    EXPECT_EQ("@@ANNOTATION\nnew\n@@HOME\nFILE:ANNO?\n@@TT\nFILE:AMET?\n", Content("FileData/Meth/m"));
    EXPECT_EQ("RA 00000 FILE:STAT \"m\",0,102400,32400,1", Ask("FILE:STAT?"));
}

TEST_F(MethodDataHandlerTest, ReplayedInstructionsAndTheListJobsOfASaveCarryTheServicesControllerId)
{
    static const SyntaxTableEntry probe[] = {{"~SETUP:PROBE", 99002, "ParameterHandler", nullptr, 0x400}};
    core->run([] { Parser::registerSyntaxList(1, probe); });
    Put("FileData/Meth/p", "@@ANNOTATION\n\n@@HOME\n~SETUP:PROBE\n");
    EXPECT_EQ("RA 00000", Code("FILE:FLOD \"p\""));
    EXPECT_EQ("RA 00000", Code("FILE:SAVE \"s\""));
    ASSERT_TRUE(WaitForEvent("V206"));
    const int32_t id = MethodDataHandler::CU_ID;
    EXPECT_EQ((std::vector<int32_t>{id, id, id}), producer->CuIds()) << "the probe, then the HOME and TT jobs";
}

TEST_F(MethodDataHandlerTest, ALoadAfterAChangeOfTheAnnotationIsRefusedAndAnEmptyMethodEndsAtOnce)
{
    Put("FileData/Meth/empty", "@@ANNOTATION\nnothing\n");
    EXPECT_EQ("RA 00000", Code("FILE:ANNO \"x\""));
    EXPECT_EQ("RE 00201", Code("FILE:LOAD \"empty\""));
    EXPECT_EQ("RA 00000", Code("FILE:FLOD \"empty\""));
    EXPECT_EQ("RA 00000", Code("FILE:LOAD \"empty\""));  // the load cleared modified
    EXPECT_EQ("RE 00200", Code("FILE:LOAD \"missing\""));
    EXPECT_EQ("RE 00501", Code("FILE:FLOD \"empty\",\"home\""));
}

TEST_F(MethodDataHandlerTest, NamesThatAreNoPlainFileNameAreRefused)
{
    EXPECT_EQ("RA 00000", Code("FILE:SAVE \"" + std::string(48, 'n') + "\""));
    EXPECT_EQ("RE 00203", Code("FILE:SAVE \"" + std::string(49, 'n') + "\""));
    for (const std::string name : {"", ".", "..", "../x", "a/b", "a\\\\b", "a\tb", "x.tmp"})
    {
        EXPECT_EQ("RE 00203", Code("FILE:SAVE \"" + name + "\"")) << name;
        EXPECT_EQ("RE 00203", Code("FILE:DEL \"" + name + "\"")) << name;
        EXPECT_EQ("RE 00203", Code("FILE:FLOD \"" + name + "\"")) << name;
        // Data-file names are upper-cased, so "X.TMP" is no temporary file's name.
        if (name == "x.tmp")
            continue;
        EXPECT_EQ("RE 00205", Code("FILE:DATA \"" + name + "\",\"k\",\"v\"")) << name;
        EXPECT_EQ("RE 00205", Code("FILE:DATA? \"" + name + "\",\"k\"")) << name;
    }
    EXPECT_EQ("RE 00205", Code("FILE:DATA \"d\",\"a\tb\",\"v\""));
    EXPECT_EQ("RE 00203", Code("FILE:AMET \"../x\",\"ON\""));
    EXPECT_FALSE(std::filesystem::exists(HostPath("FileData/x")));
    EXPECT_FALSE(std::filesystem::exists(HostPath("FileData/Admin/..")) &&
                 std::filesystem::exists(HostPath("FileData/x.aon")));
}

// Names are case-sensitive and go in byte order: upper case before lower case.
TEST_F(MethodDataHandlerTest, MethodsAndMarkersAreTakenInByteOrder)
{
    for (const char* name : {"b", "a", "B"})
    {
        Put(std::string("FileData/Meth/") + name, "@@ANNOTATION\n\n");
        Put(std::string("FileData/Admin/") + name + ".act", "\n");
    }
    EXPECT_EQ("RA 00000 FILE:STAT \"B\",", Ask("FILE:STAT?").substr(0, 23));
    EXPECT_EQ("RA 00000 FILE:FIRS \"B\"", Ask("FILE:FIRS?"));
    EXPECT_EQ("RA 00000 FILE:NEXT \"a\"", Ask("FILE:NEXT? \"B\"").substr(0, 23));
    EXPECT_EQ("RA 00000 FILE:NEXT \"b\"", Ask("FILE:NEXT? \"a\"").substr(0, 23));
}

// Only files are methods: a folder in the method folder is neither listed nor counted, and a reset
// leaves it alone.
TEST_F(MethodDataHandlerTest, AFolderInTheMethodFolderIsNoMethod)
{
    std::filesystem::create_directories(HostPath("FileData/Meth/a/inner"));
    Put("FileData/Meth/b", "@@ANNOTATION\n\n");
    const std::string status = Ask("FILE:STAT?");
    EXPECT_EQ(",1", status.substr(status.rfind(','))) << status;
    EXPECT_EQ("RA 00000 FILE:FIRS \"b\"", Ask("FILE:FIRS?"));
    EXPECT_EQ("RA 00000", Code("FILE:RSET"));
    EXPECT_FALSE(std::filesystem::exists(HostPath("FileData/Meth/b")));
    EXPECT_TRUE(std::filesystem::is_directory(HostPath("FileData/Meth/a/inner")));
}

TEST_F(MethodDataHandlerTest, DataFilesKeepUpperCaseKeysInOrder)
{
    EXPECT_EQ("RA 00000 FILE:DATA \"ABC\",\"KEY1\",\"x\"", Ask("FILE:DATA \"abc\",\"key1\",\"x\""));
    EXPECT_EQ("RA 00000", Code("FILE:DATA \"abc\",\"a\",\"y\""));
    EXPECT_EQ("@@A\ny\n@@KEY1\nx\n", Content("FileData/Data/ABC"));
    EXPECT_EQ("RA 00000 FILE:DATA \"ABC\",\"KEY1\",\"x\"", Ask("FILE:DATA? \"ABC\",\"key1\""));
    EXPECT_EQ("RA 00000 FILE:DATA:FIRS \"ABC\",\"A\"", Ask("FILE:DATA:FIRS? \"abc\""));
    EXPECT_EQ("RA 00000 FILE:DATA:NEXT \"ABC\",\"KEY1\"", Ask("FILE:DATA:NEXT? \"abc\",\"a\""));
    EXPECT_EQ("RE 00300", Code("FILE:DATA:NEXT? \"abc\",\"key1\""));
    EXPECT_EQ("RE 00205", Code("FILE:DATA? \"abc\",\"none\""));
    EXPECT_EQ("RA 00000", Code("FILE:DATA:DEL \"abc\",\"a\""));
    EXPECT_EQ("RE 00205", Code("FILE:DATA:DEL \"abc\",\"a\""));
    EXPECT_EQ("RA 00000", Code("FILE:DATA:DEL \"abc\""));
    EXPECT_EQ("RE 00205", Code("FILE:DATA:DEL \"abc\""));
    EXPECT_EQ("RA 00000", Code("FILE:DATA:DEL"));
    EXPECT_EQ("RE 00503", Code("FILE:DATA:STAT?"));
}

TEST_F(MethodDataHandlerTest, DeletingAMethodSendsItsEventAndClearsTheActiveMarker)
{
    Put("FileData/Meth/m", "@@ANNOTATION\n\n");
    EXPECT_EQ("RA 00000", Code("FILE:FLOD \"m\""));
    EXPECT_EQ("RA 00000", Code("FILE:DEL \"m\""));
    EXPECT_TRUE(WaitForEvent("V208"));
    EXPECT_EQ("\n", Content("FileData/Admin/.act"));
    EXPECT_EQ("RE 00200", Code("FILE:DEL \"m\""));
    EXPECT_EQ("RE 00300", Code("FILE:FIRS?"));
}

// A folder of the service that is a plain file cannot take files, and an entry of the data folder that
// is a folder with content cannot be deleted as a file: the commands say so.
TEST_F(MethodDataHandlerTest, FilesThatCannotBeWrittenOrDeletedAreAnswered104And202)
{
    Put("FileData/Meth", "no folder");
    Put("FileData/Data", "no folder");
    EXPECT_EQ("RE 00104", Code("FILE:SAVE \"m\""));
    EXPECT_EQ("RE 00104", Code("FILE:DATA \"d\",\"k\",\"v\""));
    EXPECT_EQ("no folder", Content("FileData/Meth"));

    std::filesystem::remove(HostPath("FileData/Data"));
    Put("FileData/Data/SUB/inner", "x");
    Put("FileData/Data/D", "@@K\nv\n");
    EXPECT_EQ("RE 00202", Code("FILE:DATA:DEL"));
    EXPECT_FALSE(std::filesystem::exists(HostPath("FileData/Data/D"))) << "what can be deleted is";
}

// Puts a folder with content in place of a method file when the service announces the delete of a
// method the given time (event 208 goes out before the file is deleted), so that this delete fails
// even for a user who may delete anything. It takes the events on the sender's thread in place of the
// block's event controller and sends each on as the controller does; the controller's own callbacks
// are back when it goes.
class FolderInPlaceOfMethod final
{
public:
    FolderInPlaceOfMethod(std::string hostPath, int at) : path(std::move(hostPath)), announcement(at)
    {
        active = this;
        EventSignal::setSendEventHandlers(&Event, &EventController::forwardEvent);
    }
    ~FolderInPlaceOfMethod()
    {
        EventController::installEventCallbacks();
        active = nullptr;
    }
    FolderInPlaceOfMethod(const FolderInPlaceOfMethod&) = delete;
    FolderInPlaceOfMethod& operator=(const FolderInPlaceOfMethod&) = delete;

private:
    static uint8_t Event(int32_t type, int32_t number, int32_t parameter, int32_t target, int32_t mode, bool exclude)
    {
        FolderInPlaceOfMethod* folder = active.load();
        if (folder != nullptr && type == 'V' && number == 208 && ++folder->announced == folder->announcement)
        {
            std::filesystem::remove(folder->path);
            std::filesystem::create_directories(folder->path + "/inner");
        }
        EventController::sendEvent(type, number, parameter, target, mode, exclude);
        return 1;
    }

    static inline std::atomic<FolderInPlaceOfMethod*> active{nullptr};
    const std::string path;
    const int announcement;
    int announced = 0;  // on the service's thread only
};

TEST_F(MethodDataHandlerTest, AMethodFileThatCannotBeDeletedIsAnswered202)
{
    Put("FileData/Meth/a", "@@ANNOTATION\n\n");
    {
        FolderInPlaceOfMethod folder(HostPath("FileData/Meth/a"), 1);
        EXPECT_EQ("RE 00202", Code("FILE:DEL \"a\""));
    }
    EXPECT_TRUE(WaitForEvent("V208"));
    EXPECT_TRUE(std::filesystem::is_directory(HostPath("FileData/Meth/a/inner")));

    // The reset tries every method, deletes what it can and says that one failed.
    std::filesystem::remove_all(HostPath("FileData/Meth/a"));
    for (const char* name : {"a", "b", "c"})
        Put(std::string("FileData/Meth/") + name, "@@ANNOTATION\n\n");
    {
        FolderInPlaceOfMethod folder(HostPath("FileData/Meth/b"), 2);
        EXPECT_EQ("RE 00202", Code("FILE:RSET"));
    }
    EXPECT_FALSE(std::filesystem::exists(HostPath("FileData/Meth/a")));
    EXPECT_TRUE(std::filesystem::is_directory(HostPath("FileData/Meth/b/inner")));
    EXPECT_FALSE(std::filesystem::exists(HostPath("FileData/Meth/c")));
    std::filesystem::remove_all(HostPath("FileData/Meth/b"));
    EXPECT_EQ("RA 00000", Code("FILE:RSET"));
}

// The service of a core that is not module-like.
class MethodDataInAnotherCoreTest : public MethodDataHandlerTest
{
protected:
    bool ModuleLike() const override { return false; }
};

TEST_F(MethodDataInAnotherCoreTest, KeepsItsMethodsOnTheRamDrive)
{
    EXPECT_EQ("RA 00000 FILE:SAVE \"m\",\"HOME,TT\",1", Ask("FILE:SAVE \"m\""));
    ASSERT_TRUE(WaitForEvent("V206"));
    EXPECT_EQ("@@ANNOTATION\n\n@@HOME\nFILE:ANNO?\n@@TT\nFILE:AMET?\n", Content("FileData/Meth/m"));
    EXPECT_FALSE(std::filesystem::exists(FileSystem::FullPath(FileSystem::FLASH, "FileData/Meth/m")));
    EXPECT_EQ("RA 00000 FILE:RSET 1", Ask("FILE:RSET"));
    EXPECT_FALSE(std::filesystem::exists(HostPath("FileData/Meth/m")));
}

TEST_F(MethodDataHandlerTest, InstrumentSettingsNeedTheTransferredFile)
{
    EXPECT_EQ("RA 00000 ISET 0,0", Ask("ISET?"));
    EXPECT_EQ("RE 10200", Code("ISET 1,77"));
    EXPECT_EQ("RA 00000 ISET 0,0", Ask("ISET?"));
    std::filesystem::create_directories(FileSystem::FullPath(FileSystem::RAM, "FTRANS"));
    std::ofstream(FileSystem::FullPath(FileSystem::RAM, "FTRANS/ISET.CFG")) << "x";
    EXPECT_EQ("RA 00000", Code("ISET 1,77"));
    EXPECT_EQ("RA 00000 ISET 1,77", Ask("ISET?"));
    EXPECT_EQ("RA 00000", Code("ISET 0,5"));
    EXPECT_FALSE(FileSystem::exists(FileSystem::RAM, "FTRANS/ISET.CFG"));
    EXPECT_TRUE(WaitForTrigger(397));
    EXPECT_TRUE(WaitForTrigger(398));
}

// The service in a core of its own with the non-volatile memory and the modify-info agent; the memory
// starts cold (its storage is new) while the markers, the annotation and the agent's count of changes
// are left from before.
class MethodDataColdStartTest : public MethodDataHandlerTest
{
protected:
    void PrepareBlock() override
    {
        Put("FileData/Admin/m.act", "m\n");
        Put("FileData/Admin/e.err", "e\n");
        Put("FileData/Admin/a.aon", "a\n");
        Put("FileData/Admin/actAnno.ano", "left over\n");
        configuration = std::make_unique<CoreConfiguration>("MethodDataCore");
        configuration->SetType(6);
        NVRAMHandler::create();
        ModifyInfoEventAgent::createAgent();
        ModifyInfoEventAgent::getAgent().writeCounter(true);
    }
    void FinishBlock() override
    {
        ModifyInfoEventAgent::destroyAgent();
        NVRAMHandler::destroy();
        configuration.reset();
    }
    // The byte of the cell "ISETValid": the core's first block, which the service allocates.
    uint8_t IsetValid()
    {
        uint8_t valid = 0xFF;
        core->run([&] {
            constexpr int32_t ISET_VALID = 0;
            EXPECT_TRUE(NVRAMHandler::instanceForCore()->read(ISET_VALID, &valid, 1));
        });
        return valid;
    }
    // The agent's count of changes as its non-volatile block holds it.
    int32_t Counter()
    {
        int32_t value = -2;
        EXPECT_TRUE(nvStore.read(ModifyInfoEventAgent::COUNTER_BLOCK, &value, sizeof value));
        return value;
    }
    void ReportChange(ModifyInfoEventAgent::Kind kind, int32_t controller)
    {
        core->run([&] { ModifyInfoEventAgent::getAgent().reportChange(kind, controller); });
    }

    MemoryNvStore nvStore;
    std::unique_ptr<CoreConfiguration> configuration;
};

TEST_F(MethodDataColdStartTest, ForgetsTheActiveStateAndAChangeOfHomeParametersInvalidatesTheSettings)
{
    EXPECT_EQ("RA 00000 FILE:STAT \"\",0,", Ask("FILE:STAT?").substr(0, 24));
    EXPECT_EQ(0, Counter());
    EXPECT_EQ("RA 00000 FILE:ANNO \"\"", Ask("FILE:ANNO?"));
    EXPECT_EQ("\n", Content("FileData/Admin/.act"));
    EXPECT_EQ("\n", Content("FileData/Admin/.err"));
    EXPECT_EQ("\n", Content("FileData/Admin/.aon"));

    std::filesystem::create_directories(FileSystem::FullPath(FileSystem::RAM, "FTRANS"));
    std::ofstream(FileSystem::FullPath(FileSystem::RAM, "FTRANS/ISET.CFG")) << "x";
    ASSERT_EQ("RA 00000", Code("ISET 1,77"));
    EXPECT_EQ(1, IsetValid());
    core->takeTriggers();
    ReportChange(ModifyInfoEventAgent::HOME_PARAMETERS, 5);
    EXPECT_EQ(0, IsetValid());
    EXPECT_EQ(std::vector<int32_t>{398}, core->takeTriggers());
    EXPECT_EQ("RA 00000 ISET 0,77", Ask("ISET?"));
}

TEST_F(MethodDataColdStartTest, TheActiveMethodIsModifiedByEveryCountedChangeOfTheSetup)
{
    using Agent = ModifyInfoEventAgent;
    Put("FileData/Meth/m", "@@ANNOTATION\nfirst\n");
    const struct
    {
        Agent::Kind kind;
        int32_t controller;
        bool modifies;
    } cases[] = {
        {Agent::HOME_PARAMETERS, 5, true},
        {Agent::TIME_TABLE, 5, true},
        {Agent::SEQUENCER_LISTS, 5, true},
        {Agent::SYSTEM_PARAMETERS, 5, false},
        {Agent::HOME_PARAMETERS, Agent::METHOD_DATA_CONTROLLER, false},  // a replay's own instructions
    };
    for (const auto& each : cases)
    {
        ASSERT_EQ("RA 00000", Code("FILE:FLOD \"m\""));
        ASSERT_EQ(0, Counter());
        ReportChange(each.kind, each.controller);
        EXPECT_EQ(each.modifies ? "RA 00000 FILE:STAT \"m\",1," : "RA 00000 FILE:STAT \"m\",0,",
                  Ask("FILE:STAT?").substr(0, 25))
            << "kind " << each.kind << ", controller " << each.controller;
        EXPECT_EQ(each.modifies ? "RE 00201" : "RA 00000", Code("FILE:LOAD \"m\"")) << "kind " << each.kind;
    }

    // The modified flag of "PARA:MOD" is not the method's.
    ASSERT_EQ("RA 00000", Code("FILE:FLOD \"m\""));
    core->run([] { Agent::getAgent().setModified(true); });
    EXPECT_EQ("RA 00000 FILE:STAT \"m\",0,", Ask("FILE:STAT?").substr(0, 25));
    EXPECT_EQ("RA 00000", Code("FILE:ANNO \"second\""));
    EXPECT_EQ(1, Counter());
    EXPECT_EQ("RA 00000", Code("FILE:SAVE \"n\""));
    ASSERT_TRUE(WaitForEvent("V206"));
    EXPECT_EQ(0, Counter());
}

TEST_F(MethodDataHandlerTest, TheAutoOnMethodIsLoadedThenItsFlagsAreCarriedOut)
{
    Put("FileData/Meth/auto", "@@ANNOTATION\nauto\n@@HOME\nFILE:ANNO?\n");
    EXPECT_EQ("RE 00203", Code("FILE:AMET \"auto\",\"LOAD,RUN\""));
    EXPECT_EQ("RE 00203", Code("FILE:EMET \"auto\",\"ON\""));
    EXPECT_EQ("RA 00000", Code("FILE:AMET \"auto\",\"load,on,can\""));
    EXPECT_EQ("RA 00000 FILE:AMET \"auto\",\"load,on,can\"", Ask("FILE:AMET?"));
    Clear();
    core->run([&] { OSUtil::Send(new EventSignal('S', 51, 0, 0, 0), service->GetPid()); });
    ASSERT_TRUE(WaitForEvent("V207"));
    EXPECT_EQ((std::vector<int32_t>{274, 275}), core->takeTriggers());
    EXPECT_EQ(Strings{"V207"}, core->events().Take());
    EXPECT_EQ("RA 00000 FILE:ANNO \"auto\"", Ask("FILE:ANNO?"));
}
}  // namespace

namespace
{
TEST_F(MethodDataHandlerTest, TheErrorMethodIsLoadedThenSwitchedOff)
{
    Put("FileData/Meth/err", "@@ANNOTATION\nerror\n@@HOME\nFILE:ANNO?\n");
    EXPECT_EQ("RA 00000", Code("FILE:EMET \"err\",\"load,off,can\""));
    EXPECT_EQ("RA 00000 FILE:EMET \"err\",\"load,off,can\"", Ask("FILE:EMET?"));
    Clear();
    core->run([&] { OSUtil::Send(new EventSignal('S', 50, 0, 0, 0), service->GetPid()); });
    ASSERT_TRUE(WaitForEvent("V207"));
    EXPECT_EQ("RA 00000 FILE:ANNO \"error\"", Ask("FILE:ANNO?"));
    EXPECT_EQ(std::vector<int32_t>{272}, core->takeTriggers()) << "the error method has no trigger for CAN";
    EXPECT_EQ(Strings{"V207"}, core->events().Take());

    // Without LOAD the flags are carried out at once.
    EXPECT_EQ("RA 00000", Code("FILE:EMET \"err\",\"OFF\""));
    core->run([&] { OSUtil::Send(new EventSignal('S', 50, 0, 0, 0), service->GetPid()); });
    EXPECT_TRUE(WaitForTrigger(272));
    EXPECT_EQ(Strings{}, core->events().Take());
}
}  // namespace

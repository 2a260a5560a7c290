/*
 * Tests the instrument settings from the outside: instructions go through the parser, and the
 * resulting files are checked on the host. Each test gets a fresh core from SetUp, and Restart
 * rebuilds the processes over the same files to show what was really stored. Helpers that exchange
 * signals run their body in a process inside the core's block and wait for it. Ending the core
 * also finishes the writer's jobs, so files are checked after a restart or after waiting for the
 * pending writes.
 */
#include "FileReplacement.h"
#include "FileSystem.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstrSetProcess.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "ListCuProcess.h"
#include "ListSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "Parser.h"
#include "PendingWrites.h"
#include "ProcessTestSupport.h"
#include "SignalHandle.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// Bodies may capture the caller's locals by reference, because the call waits for the body to
// finish.
void RunInBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("InstrSetTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
}

// A module-like core's settings in a block of their own with a Parser and the list unit, on a file
// system of the test's, through the INIT phases 1 to 6; a restart makes them anew over the same files.
class InstrSetProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { StartCore(); }
    void TearDown() override { EndCore(); }

    void StartCore()
    {
        block = OSUtil::CreateBlock("InstrSetBlock", 0, "", true);
        RunInBlock(block, [&] {
            initSignal = new InitSignal(block, 0);
            // The init signal is set only while the three processes are constructed, which
            // registers them for the phases. It is cleared again before they start.
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            listUnit = std::make_unique<ListCuProcess>();
            settings = std::make_unique<InstrSetProcess>();
            AppProcess::SetInitSignal(nullptr);
            parser->Start();
            listUnit->Start();
            settings->Start();
            // The phases run in ascending order, after all three processes have started.
            for (int32_t phase = 1; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    // The processes go first, then the init signal they were registered with, and the block last.
    // A second call without StartCore between would call free() on a null initSignal.
    void EndCore()
    {
        settings.reset();  // the writer has done every job when it ends
        listUnit.reset();
        parser.reset();
        initSignal->free();
        initSignal = nullptr;
        OSUtil::KillBlock(block);
    }
    void Restart()
    {
        EndCore();
        StartCore();
    }

    // The answer line of an instruction: "RA" or "RE", the code, the text.
    std::string Ask(const std::string& line)
    {
        // Stays as the result when nothing arrives within the 5000 timeout, so a failed comparison
        // shows the reason.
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
    std::string Set(const std::string& key, const std::string& value)
    {
        // Eight characters hold the two letters, the space and the five-digit code, as in "RA
        // 00000"; the rest of the answer is cut off.
        return Ask("CONFIG:SET \"" + key + "\",\"" + value + "\"").substr(0, 8);
    }
    // The value of a key as the settings hold it, asked without the parser (whose answers are shorter
    // than the longest value); "missing" when the key is not present.
    std::string Value(const std::string& key)
    {
        std::string result = "no answer";
        RunInBlock(block, [&] {
            auto* command = new TotabSignal(17902);
            // The argument list has the key at index 0 and an output, marked as not given, at
            // index 1. The answer's value is therefore read with getStr(1, 0).
            auto arguments = std::make_unique<ParElemStr>(key.c_str(), ParElem::DIR_INOUT, false, 1, false);
            auto output = std::make_unique<ParElemStr>("", ParElem::DIR_OUT, false, 1, false);
            output->setGiven(false);
            arguments->setNext(std::move(output));
            command->setArgList(std::move(arguments));
            OSUtil::Send(command, settings->GetPid());
            SignalHandle<TotabSignal> answer = ReceiveSignal<TotabSignal>(5000);
            if (answer != nullptr)
                result = answer->getAck() != 0 ? answer->getStr(1, 0) : "missing";
        });
        return result;
    }
    // The lines of a LIST job for the settings' keyword.
    Strings List()
    {
        // Stays empty when no answer comes, which differs from the listing of an empty store if
        // that still has its heading.
        Strings lines;
        RunInBlock(block, [&] {
            auto* job = new ListSignal();
            job->addJob(settings->GetPid(), InstrSetProcess::LISTING, "");
            (void)job->nextJob();
            OSUtil::Send(job, settings->GetPid());
            SignalHandle<ListSignal> answer = ReceiveSignal<ListSignal>(5000);
            if (answer == nullptr)
                return;
            for (uint32_t index = 0; index < answer->lineCount(); ++index)
                lines.push_back(answer->line(index));
        });
        return lines;
    }
    std::string HostFile(const std::string& key) const
    {
        return FileSystem::FullPath(FileSystem::FLASH, "InstrumentSettings/" + key);
    }
    // A file that cannot be opened gives an empty string, the same as an empty file. Reading in
    // binary keeps line ends as they are stored.
    std::string Content(const std::string& key) const
    {
        std::ifstream in(HostFile(key), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    PanicRecorder panics;
    // Belongs to the fixture and not to the core, so the files outlive Restart.
    FileSystemTestRoot root;
    int32_t block = 0;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<ListCuProcess> listUnit;
    std::unique_ptr<InstrSetProcess> settings;
};

TEST_F(InstrSetProcessTest, SettingsAreKeptInFilesAndReadBackAtStart)
{
    EXPECT_EQ("RA 00000 CONFIG:RMN 100", Ask("CONFIG:RMN?"));
    EXPECT_EQ("RA 00000", Set("B", "second"));
    EXPECT_EQ("RA 00000", Set("A", "x"));
    EXPECT_EQ("RA 00000 CONFIG:GET \"A\",\"x\"", Ask("CONFIG:GET? \"A\""));
    // Two keys are in use, so 98 of 100 places remain.
    EXPECT_EQ("RA 00000 CONFIG:RMN 98", Ask("CONFIG:RMN?"));
    // B was set before A, yet the listing gives A first, between a heading and an empty last line.
    EXPECT_EQ((Strings{"INSTRUMENT_SETTINGS", "A", "B", ""}), List());
    Restart();
    EXPECT_EQ("x\n", Content("A"));
    EXPECT_EQ("RA 00000 CONFIG:GET \"A\",\"x\"", Ask("CONFIG:GET? \"A\""));
    EXPECT_EQ("RA 00000 CONFIG:GET \"B\",\"second\"", Ask("CONFIG:GET? \"B\""));
    EXPECT_EQ("RA 00000 CONFIG:DEL", Ask("CONFIG:DEL \"A\"").substr(0, 19));
    EXPECT_EQ("RE 00502", Ask("CONFIG:GET? \"A\"").substr(0, 8));
    // The key is already gone, so a second delete is refused.
    EXPECT_EQ("RE 00502", Ask("CONFIG:DEL \"A\"").substr(0, 8));
    EXPECT_EQ("RA 00000 CONFIG:DEL:ALL", Ask("CONFIG:DEL:ALL"));
    // The restart lets the writer finish the deletion before the file is looked for, and shows
    // that no setting comes back.
    Restart();
    EXPECT_EQ("RA 00000 CONFIG:RMN 100", Ask("CONFIG:RMN?"));
    EXPECT_FALSE(std::ifstream(HostFile("B")).good());
}

TEST_F(InstrSetProcessTest, TheLongestValueSurvivesARestartWhole)
{
    // 500 characters and a key of 48 are the largest accepted; the next test has 501 and 49
    // refused.
    const std::string value(500, 'v');
    EXPECT_EQ("RA 00000", Set(std::string(48, 'k'), value));
    EXPECT_EQ(value, Value(std::string(48, 'k')));
    Restart();
    EXPECT_EQ(value + "\n", Content(std::string(48, 'k')));
    EXPECT_EQ(value, Value(std::string(48, 'k')));
}

TEST_F(InstrSetProcessTest, KeysThatAreNoPlainFileNameAndOverlongTextsAreRefused)
{
    // One key is too long and one is empty; the others are directory names, contain a separator or
    // a tab, or end in ".tmp".
    const Strings keys = {std::string(49, 'k'), "", ".", "..", "a/b", "..\\x", "a\tb", "x.tmp"};
    for (const std::string& key : keys)
        EXPECT_EQ("RE 00502", Set(key, "v")) << key;
    EXPECT_EQ("RE 00502", Set("k", std::string(501, 'v')));
    // Still 100 free places, so no refused setting took one.
    EXPECT_EQ("RA 00000 CONFIG:RMN 100", Ask("CONFIG:RMN?"));
    // Nothing was written outside the folder either.
    EXPECT_TRUE(FileSystem::listDirectory(FileSystem::FLASH, "", "*") == Strings{"InstrumentSettings"} ||
                FileSystem::listDirectory(FileSystem::FLASH, "", "*").empty());
}

TEST_F(InstrSetProcessTest, AHundredKeysFillTheStoreButAnExistingKeyCanStillChange)
{
    for (int key = 0; key < 100; ++key)
        ASSERT_EQ("RA 00000", Set("key" + std::to_string(key), "v"));
    EXPECT_EQ("RA 00000 CONFIG:RMN 0", Ask("CONFIG:RMN?"));
    // This would be the 101st key. The full store answers with 00772, not with the 00502 of an
    // unacceptable text.
    EXPECT_EQ("RE 00772", Set("key100", "v"));
    // key7 already has its place, so the change needs no free one.
    EXPECT_EQ("RA 00000", Set("key7", "w"));
    EXPECT_EQ("RA 00000 CONFIG:GET \"key7\",\"w\"", Ask("CONFIG:GET? \"key7\""));
}

TEST_F(InstrSetProcessTest, AcceptedSettingsArePendingWritesUntilTheWriterHasWrittenThem)
{
    // A pipe in place of the first key's temporary file holds the writer until it is read, while a
    // second setting waits behind it.
    ASSERT_EQ("RA 00000", Set("first", "1"));
    // The first write must be over before the pipe takes the temporary name, or it could meet the
    // pipe too early.
    ASSERT_TRUE(PendingWrites::WaitUntilNone(60000));
    const std::string pipe = HostFile("first") + FileReplacement::SUFFIX;
    // Opening a pipe for writing blocks until someone opens it for reading, which stops the writer
    // at this point.
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    ASSERT_EQ("RA 00000", Set("first", "one"));
    // Both settings are accepted while the writer is held, so an accepting answer does not mean
    // that the file is written.
    ASSERT_EQ("RA 00000", Set("second", "2"));
    // Opening the pipe for reading releases the writer. This needs a thread of its own, as the
    // test's thread waits for the writes meanwhile.
    std::thread reader([&] { (void)Content("first" + std::string(FileReplacement::SUFFIX)); });
    // The end of the program waits for exactly this before it exits.
    EXPECT_TRUE(PendingWrites::WaitUntilNone(60000));
    EXPECT_EQ("2\n", Content("second"));
    // The checks before this are EXPECTs, which do not leave the test, so the join is reached even
    // when one fails. Destroying a thread that is still joinable would end the program.
    reader.join();
}

TEST_F(InstrSetProcessTest, AFileWithACarriageReturnReadsWithoutIt)
{
    // The core is stopped while the file is placed, because settings are read at start. StartCore
    // must follow, as TearDown ends the core once more.
    EndCore();
    // No setting was written in this test, so the folder may not exist yet.
    std::filesystem::create_directories(std::filesystem::path(HostFile("W")).parent_path());
    // Only the first line counts, without its carriage return: "windows\r\nsecond line\n" reads as
    // "windows".
    std::ofstream(HostFile("W"), std::ios::binary) << "windows\r\nsecond line\n";
    StartCore();
    EXPECT_EQ("RA 00000 CONFIG:GET \"W\",\"windows\"", Ask("CONFIG:GET? \"W\""));
}
}  // namespace

#include "DiagController.h"
#include "RunningHost.h"
#include "SmallDrive.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>

// The diagnosis instructions from outside: a controller on port 9100 opens the DI unit that carries
// the buffer listings and sends the DIAG instructions on an IN unit.
namespace
{
// Output buffers of 255 bytes, one byte too small for a DI unit.
constexpr char SMALL_OUT[] = "\x01\x00\xFF\x00\x00\x00";

TEST(PelkoHostDiagTest, ListingsComeAsPagesOnTheControllersDiUnit)
{
    TestFolder root("PelkoHostDiagList");
    RunningHost host(root, 118);
    ASSERT_TRUE(host.Ready());
    DiagController first(host);
    ASSERT_TRUE(first.Opened()) << host.Program().ErrorOutput();

    EXPECT_EQ("RA 00002 DIAG:LIST \"LS, CNT\"", first.Ask("DIAG:LIST \"LS, CNT\""));
    const std::vector<std::string> pages = first.Pages();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ((std::vector<std::string>{"LS", "CNT"}), CompletedBuffers(pages));
    // "LS" holds one line per buffer of the core, "LS" itself too, each followed by the terminator.
    EXPECT_NE(std::string::npos, pages.front().find("\nLS, 0, ")) << pages.front();

    // "*": every buffer in name order, as many as the answer's code says.
    const std::string all = first.Ask("DIAG:LIST \"*\"");
    ASSERT_EQ(0u, all.rfind("RA 00", 0)) << all;
    const std::vector<std::string> names = CompletedBuffers(first.Pages(255));
    EXPECT_EQ(std::stoul(all.substr(3, 5)), names.size());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    ASSERT_GT(names.size(), 5u) << "more buffers than a unit has output buffers";

    // A controller that lets no pages out stalls its listing after the pages of its unit's output
    // buffers: its next listing answers 100 until that one is done; another controller's runs.
    DiagController slow(host);
    ASSERT_TRUE(slow.Opened());
    const std::string stalled = slow.Ask("DIAG:LIST \"*\"");
    EXPECT_EQ(all, stalled);
    EXPECT_EQ("RE 00100 DIAG:LIST \"CNT\"", slow.Ask("DIAG:LIST \"CNT\""));
    EXPECT_TRUE(slow.pages.empty());
    EXPECT_EQ("RA 00001 DIAG:LIST \"CNT\"", first.Ask("DIAG:LIST \"CNT\""));
    EXPECT_EQ((std::vector<std::string>{"CNT"}), CompletedBuffers(first.Pages()));
    EXPECT_EQ(names, CompletedBuffers(slow.Pages(255)));
    EXPECT_EQ("RA 00001 DIAG:LIST \"CNT\"", slow.Ask("DIAG:LIST \"CNT\""));
    EXPECT_EQ((std::vector<std::string>{"CNT"}), CompletedBuffers(slow.Pages()));

    // The buffers dumped into a file of the RAM drive, with the end marker.
    EXPECT_EQ("RA 00001 DIAG:~FILE \"LS\",3,\"dump.txt\"", first.Ask("DIAG:~FILE \"LS\",3,\"dump.txt\""));
    EXPECT_TRUE(WaitUntil([&] {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path() + "/RAM"))
            if (entry.path().filename() == "dump.txt" &&
                TestFolder::Read(entry.path().string()).find("end of diag dump in block ") != std::string::npos)
                return true;
        return false;
    }));
}

// The pages of a listing as one text, to look for an entry in it.
std::string ListingText(const std::vector<std::string>& pages)
{
    std::string text;
    for (const std::string& page : pages)
        text += page;
    return text;
}

// The newest entry of a listing with its line end: the line after the header line of its first page.
std::string NewestEntry(const std::vector<std::string>& pages)
{
    if (pages.empty())
        return "";
    const std::string& page = pages.front();
    const size_t begin = page.find('\n');
    const size_t end = begin == std::string::npos ? begin : page.find('\n', begin + 1);
    return end == std::string::npos ? "" : page.substr(begin + 1, end - begin);
}

// A buffer in RAM starts empty at every start of the program; the static core's instruction log "INST"
// lives in non-volatile memory and still holds what the last run wrote.
TEST(PelkoHostDiagTest, ARamBufferStartsEmptyAtTheNextStartWhileAnNvramBufferKeepsItsLines)
{
    TestFolder root("PelkoHostDiagRestart");
    const std::string trigger = "~TRIG 4711";
    // The newest line of "INST" that the first run listed.
    std::string kept;
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        RunningHost host(root, 123);
        ASSERT_TRUE(host.Ready());
        DiagController controller(host);
        ASSERT_TRUE(controller.Opened()) << host.Program().ErrorOutput();
        if (start == 0)
        {
            EXPECT_EQ("RA 00000 " + trigger, controller.Ask(trigger));
        }

        // The trigger's line in the event controller's RAM buffer. The event controller hands its line to
        // the diagnosis process beside the parser's listing request, and nothing orders the two: the
        // first start asks again until the line is there.
        std::string triggers;
        const auto listed = [&] {
            EXPECT_EQ("RA 00001 DIAG:LIST \"EVCTR\"", controller.Ask("DIAG:LIST \"EVCTR\""));
            triggers = ListingText(controller.Pages());
            return triggers.find(", 4711\n") != std::string::npos;
        };
        if (start == 0)
        {
            EXPECT_TRUE(WaitUntil(listed)) << triggers;
        }
        else
        {
            EXPECT_FALSE(listed()) << triggers;
        }

        // The input unit hands every instruction and its answer to the static core's diagnosis process,
        // which writes them into the ten lines of "INST", while the dynamic core's lists them: a listing
        // may lag behind the questions, and each question adds two lines. The first run asks until the
        // newest line listed is the question's own (the lines before it, the trigger's among them, are
        // written by then, its answer alone may follow); the next start lists that line again.
        std::string instructions;
        std::string newest;
        const auto logged = [&] {
            EXPECT_EQ("RA 00001 DIAG:LIST \"INST\"", controller.Ask("DIAG:LIST \"INST\""));
            const std::vector<std::string> pages = controller.Pages();
            instructions = ListingText(pages);
            newest = NewestEntry(pages);
            return newest.ends_with(", DIAG:LIST \"INST\"\n");
        };
        if (start == 0)
        {
            EXPECT_TRUE(WaitUntil(logged)) << instructions;
            kept = newest;
        }
        else
        {
            (void)logged();
            ASSERT_FALSE(kept.empty());
            EXPECT_NE(std::string::npos, instructions.find(kept)) << kept << instructions;
        }
        const int exit = host.Stop();
        EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
    }
}

TEST(PelkoHostDiagTest, TheDiagnosisAnswersItsInstructionsAndTheDiUnitTakesOneControllerWithWholePages)
{
    TestFolder root("PelkoHostDiag");
    RunningHost host(root, 117);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t input = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, input);

    // Without a DI unit of its own a controller waits a second for one, then learns that none is open.
    EXPECT_EQ("RE 00105 DIAG:LIST \"X\"", controller.Ask(input, "DIAG:LIST \"X\""));

    EXPECT_EQ(HostController::REFUSED, controller.Open(RunningHost::FIRST_CORE_TYPE, "DI", SMALL_OUT));
    const uint16_t diag = controller.Open(RunningHost::FIRST_CORE_TYPE, "DI", HostController::OUT_ONLY);
    EXPECT_NE(HostController::REFUSED, diag);
    EXPECT_EQ(HostController::REFUSED, controller.Open(RunningHost::FIRST_CORE_TYPE, "DI", HostController::OUT_ONLY))
        << "a second DI unit of the same controller";

    controller.ExpectAnswers(input, {
        // Lists of names that are not registered, or not separated by single commas.
        {"DIAG:LIST \"NOSUCH\"", "RE 00502 DIAG:LIST \"NOSUCH\""},
        {"DIAG:LIST \",NOSUCH\"", "RE 00502 DIAG:LIST \",NOSUCH\""},
        {"DIAG:USB \"NOSUCH\"", "RE 00502 DIAG:USB \"NOSUCH\""},
        // A file name that would leave the drive's folder touches nothing.
        {"DIAG:~FILE \"NOSUCH\",3,\"../outside\"", "RE 00502 DIAG:~FILE \"NOSUCH\",3,\"../outside\""},
        {"DIAG:~FILE \"NOSUCH\",3,\"/outside\",1", "RE 00502 DIAG:~FILE \"NOSUCH\",3,\"/outside\",1"},
        // Without a drive nothing is done.
        {"DIAG:~FILE \"NOSUCH\",0,\"dump\"", "RA 00000 DIAG:~FILE \"NOSUCH\",0,\"dump\""},
        {"DIAG:~DMP \"NOSUCH\"", "RE 00000 DIAG:~DMP \"NOSUCH\""},
        {"DIAG:~CYTI 5", "RA 00000 DIAG:~CYTI 5"},
        // Counters that are not registered.
        {"ACT:CNT? \"NOSUCH\"", "RE 00502 ACT:CNT \"NOSUCH\""},
        {"DIAG:CLMT? \"NOSUCH\"", "RE 00502 DIAG:CLMT \"NOSUCH\""},
        {"DIAG:CLMT \"NOSUCH\",3", "RE 00000 DIAG:CLMT \"NOSUCH\",3"},
        {"DIAG:CRST \"NOSUCH\",3", "RE 00000 DIAG:CRST \"NOSUCH\",3"},
        // A known counter; without a number the limit and the value are set to 0.
        {"DIAG:CLMT \"TONT\",7", "RA 00000 DIAG:CLMT \"TONT\",7"},
        {"DIAG:CLMT? \"TONT\"", "RA 00000 DIAG:CLMT \"TONT\",7"},
        {"DIAG:CLMT \"TONT\"", "RA 00000 DIAG:CLMT \"TONT\""},
        {"DIAG:CLMT? \"TONT\"", "RA 00000 DIAG:CLMT \"TONT\",0"},
        {"DIAG:CRST \"TONT\"", "RA 00000 DIAG:CRST \"TONT\""},
    });
    EXPECT_FALSE(std::filesystem::exists(root.Path() + "/outside"));
}
// The host path of the first file of that name under folder; empty when there is none.
std::string FindFile(const std::string& folder, const std::string& name)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename() == name)
            return it->path().string();
    return "";
}

// A dump to a stick without room, or appended to a file that has reached its bound, is refused with the
// write error and writes nothing; below the bound the file takes the dump.
TEST(PelkoHostDiagTest, DumpsToAFullStickOrToAFileAtItsBoundAreRefusedWithTheWriteError)
{
    TestFolder root("PelkoHostDiagFull");
    const SmallDrive stick(root.Path() + "/USB", 2048);
    if (!stick.Mounted())
        GTEST_SKIP() << "needs the right to mount a small drive";
    RunningHost host(root, 224);
    ASSERT_TRUE(host.Ready());
    DiagController controller(host);
    ASSERT_TRUE(controller.Opened()) << host.Program().ErrorOutput();
    ChildProcess& program = host.Program();

    EXPECT_EQ("RA 00001 DIAG:USB \"LS\"", controller.Ask("DIAG:USB \"LS\""));
    EXPECT_TRUE(WaitUntil([&] { return !FindFile(root.Path() + "/USB", "LS").empty(); }));
    stick.Fill();
    EXPECT_EQ("RE 00104 DIAG:USB \"LS\"", controller.Ask("DIAG:USB \"LS\""));
    EXPECT_TRUE(program.WaitForErrorText("DiUsbProcess: no dump to drive 1, it has 1048576 bytes free or less\n"))
        << program.ErrorOutput();

    // Files that stay and take every dump appended, on the RAM drive: one at its bound, one below.
    const std::string full = root.Path() + "/RAM/grow.txt";
    const std::string below = root.Path() + "/RAM/below.txt";
    TestFolder::Write(full, std::string(0x100000, 'g'));
    TestFolder::Write(below, std::string(0x100000 - 1, 'b'));
    EXPECT_EQ("RE 00104 DIAG:~FILE \"LS\",3,\"grow.txt\",1", controller.Ask("DIAG:~FILE \"LS\",3,\"grow.txt\",1"));
    EXPECT_TRUE(program.WaitForErrorText("DiUsbProcess: no dump to grow.txt, it holds 1048576 bytes or more\n"))
        << program.ErrorOutput();
    EXPECT_EQ("RA 00001 DIAG:~FILE \"LS\",3,\"below.txt\",1", controller.Ask("DIAG:~FILE \"LS\",3,\"below.txt\",1"));
    EXPECT_TRUE(WaitUntil([&] {
        return TestFolder::Read(below).find("end of diag dump in block ") != std::string::npos;
    }));
    EXPECT_EQ("RE 00104 DIAG:~FILE \"LS\",3,\"below.txt\",1", controller.Ask("DIAG:~FILE \"LS\",3,\"below.txt\",1"));
    EXPECT_EQ(0x100000u, std::filesystem::file_size(full));
}
}  // namespace

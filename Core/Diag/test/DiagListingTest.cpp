#include "DiCuControllerSignals.h"
#include "DiCuSignal.h"
#include "DiUsbProcess.h"
#include "DiagBufSignal.h"
#include "DiagConfigSignal.h"
#include "DiagCounterSignals.h"
#include "DiagKinds.h"
#include "DiagProcessTestCore.h"
#include "DynamicDiagProcess.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "ProcessTestSupport.h"
#include "SignalHandle.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <variant>
#include <vector>

// The listings of the DIAG instructions through the dynamic core's diagnosis process: the instruction's
// checks and answers, and the relay of one signal per buffer to the DI unit process (a stand-in here
// that hands every buffer straight back, or holds it) and to the dump process, which writes the files.
namespace
{
using Lines = std::vector<std::string>;

std::vector<SigBase*> Buffer(const std::string& name, const Lines& lines)
{
    std::vector<SigBase*> signals{new BufferRegisterSignal(name, "%s", DIAG_RAM, 20, DIAG_TS_NONE, 20, "")};
    for (const std::string& line : lines)
    {
        auto* entry = new BufferEnterSignal(name);
        SetText(*entry, "%s", line.c_str());
        signals.push_back(entry);
    }
    return signals;
}

const std::string MARKER_LINE = "-----------------------------------------------------\n";

// A dump file's text with the times of its headers and the block of its end markers fixed: "T", "B 0xN".
std::string Normalised(const std::string& text)
{
    return std::regex_replace(std::regex_replace(text, std::regex("(DI.[0-9]{4} [^,]*, )[0-9]+"), "$1T"),
                              std::regex("block .* 0x[0-9A-F]{1,8}\n"), "block B 0xN\n");
}

// A buffer with entries as a dump writes it, normalised: its header line, then its lines newest first.
std::string Block(char status, const std::string& name, const Lines& newestFirst)
{
    std::string text = std::string("DI") + status + "0001 " + name + ", T, 0, 1, 0, 0, NoInfo\n";
    for (const std::string& line : newestFirst)
        text += line + "\n";
    return text;
}

// A file dump of the blocks, normalised: each block followed by an empty line, then the end marker.
std::string FileDump(const Lines& blocks)
{
    std::string text;
    for (const std::string& block : blocks)
        text += block + "\n";
    return text + MARKER_LINE + "------------ end of diag dump in block B 0xN\n" + MARKER_LINE + "\n\n\n";
}

// The stand-in of "DiCuProcess": it notes each buffer it gets (name, status, lines oldest first) and
// hands it back as its unit does after the last page, unless it holds them.
class UnitStandIn
{
public:
    explicit UnitStandIn(int32_t block)
        : process("DiCuStandIn", [this] { run(); }, block)
    {
    }
    int32_t Pid() const { return process.Pid(); }
    Lines Seen()
    {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    }
    void Hold(bool value) { holding = value; }

private:
    // How soon a change of holding takes effect.
    static constexpr int32_t HOLD_POLL_MS = 10;

    void run()
    {
        std::vector<SignalHandle<DiCuSignal>> held;
        while (true)
        {
            SignalHandle<DiCuSignal> listing = ReceiveSignal<DiCuSignal>(HOLD_POLL_MS);
            if (listing)
            {
                std::string note = listing->getCurrentName() + listing->getStatus();
                for (const std::string& line : listing->getEntries())
                    note += " " + line;
                std::lock_guard<std::mutex> guard(lock);
                seen.push_back(note);
                held.push_back(std::move(listing));
            }
            if (!holding)
            {
                for (SignalHandle<DiCuSignal>& each : held)
                    each.release()->ReturnToSender();
                held.clear();
            }
        }
    }

    std::mutex lock;
    Lines seen;
    std::atomic<bool> holding{false};
    FunctionProcess process;
};

using Argument = std::variant<std::string, int32_t>;

struct Answer
{
    int32_t ack;
    int32_t replyCode;
    bool operator==(const Answer&) const = default;
};

class DiagListingTest : public ::testing::Test
{
protected:
    DiagListingTest()
    {
        core.NamePart("DiCuProcess", unit.Pid());
        core.Send(Buffer("A", {"a1", "a2", "a3"}));
        core.Send(Buffer("B", {"b1"}));
        // Long lines: a dump of some hundred bytes.
        core.Send(Buffer("L", Lines(10, std::string(30, 'l'))));
        core.Send(Buffer("PANICSTACK", {"p1", "p2"}));
        core.Send(Buffer("PANICST", {"q1"}));
        // As the process's own handle registers it.
        core.Send(Buffer("CNT", {}));
        core.Send({new CounterRegisterSignal("C", DIAG_RAM, 0, 0, 0, "", "", 1), new CounterSignal("C", 5)});
        core.Init(1, 6);
        DynamicDiagProcess::SetOpenWait(100);
    }
    ~DiagListingTest() override { DynamicDiagProcess::SetOpenWait(DynamicDiagProcess::OPEN_WAIT_MS); }

    // The instruction with its arguments from the controller, as the parser makes it.
    static TotabSignal* Command(int32_t token, int32_t controller, const std::vector<Argument>& arguments)
    {
        auto* command = new TotabSignal(token);
        command->setCuId(controller);
        std::unique_ptr<ParElem> chain;
        ParElem* last = nullptr;
        for (const Argument& argument : arguments)
        {
            std::unique_ptr<ParElem> element;
            if (const auto* text = std::get_if<std::string>(&argument))
                element = std::make_unique<ParElemStr>(text->c_str(), ParElem::DIR_INOUT, false, 0, false);
            else
                element = std::make_unique<ParElemInt>(std::get<int32_t>(argument), ParElem::DIR_INOUT, false, 0,
                                                       false);
            element->setGiven(true);
            ParElem* added = element.get();
            if (last == nullptr)
                chain = std::move(element);
            else
                last->setNext(std::move(element));
            last = added;
        }
        command->setArgList(std::move(chain));
        return command;
    }
    // The instructions sent at once, each answered by the process: the answers in order. The signals
    // before and after are sent right before and after them.
    std::vector<Answer> InstructAtOnce(const std::vector<TotabSignal*>& commands,
                                       const std::vector<SigBase*>& before = {}, const std::vector<SigBase*>& after = {})
    {
        std::vector<Answer> answers;
        core.Run([&] {
            for (SigBase* signal : before)
                signal->Send(core.process->GetPid());
            for (TotabSignal* command : commands)
                command->Send(core.process->GetPid());
            for (SigBase* signal : after)
                signal->Send(core.process->GetPid());
            for (size_t answered = 0; answered < commands.size(); ++answered)
            {
                SignalHandle<TotabSignal> back = ReceiveSignal<TotabSignal>(20000);
                ASSERT_TRUE(back);
                answers.push_back({back->getAck(), back->getReplyCode()});
            }
        });
        return answers;
    }
    Answer Instruct(int32_t token, int32_t controller, const std::vector<Argument>& arguments,
                    const std::vector<SigBase*>& before = {}, const std::vector<SigBase*>& after = {})
    {
        const std::vector<Answer> answers = InstructAtOnce({Command(token, controller, arguments)}, before, after);
        return answers.empty() ? Answer{-1, -1} : answers.front();
    }
    Answer List(const std::string& names, int32_t controller = 7)
    {
        return Instruct(DynamicDiagProcess::TOKEN_LIST, controller, {names});
    }
    void Open(int32_t controller) { core.Send({new DiCuOpenSignal(controller)}); }
    // Waits until the dump process has handled everything sent to it before: it handles its signals in
    // order and frees a probe it does not know. The diagnosis process hands a dump on to it, so a settled
    // diagnosis process says nothing of the dump's files.
    bool SettleDump()
    {
        const int before = ProbeSig::alive;
        core.Run([&] { (new ProbeSig())->Send(static_cast<DynamicDiagProcess&>(*core.process).getDiUsbPid()); });
        return WaitUntil([&] { return ProbeSig::alive == before; });
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    DiagProcessTestCore<DynamicDiagProcess> core;
    UnitStandIn unit{core.block};
};

TEST_F(DiagListingTest, AListingHandsTheUnitOneBufferAfterTheOtherAndAnswersTheirNumber)
{
    Open(7);
    const Answer answer = List("A, B");
    EXPECT_EQ(1, answer.ack);
    EXPECT_EQ(2, answer.replyCode);
    EXPECT_TRUE(WaitUntil([&] { return unit.Seen().size() == 2; }));
    EXPECT_EQ((Lines{"AE a1 a2 a3", "BX b1"}), unit.Seen());
    // Done: the next listing of the controller runs.
    const Answer counters = List("CNT");
    EXPECT_EQ(1, counters.replyCode);
    EXPECT_TRUE(WaitUntil([&] { return unit.Seen().size() == 3; }));
    EXPECT_EQ("CNTX C, 5, 5, 0\n", unit.Seen().back()) << "the counter snapshot is taken anew";
}

TEST_F(DiagListingTest, ListsThatAreNotValidAnswer502AndStarListsEveryBufferInNameOrder)
{
    Open(7);
    for (const char* names : {"A B", ",A", "A,,B", "A,NOSUCH", "NOSUCH"})
    {
        SCOPED_TRACE(names);
        const Answer answer = List(names);
        EXPECT_EQ(0, answer.ack);
        EXPECT_EQ(502, answer.replyCode);
    }
    const Answer all = List("*");
    EXPECT_EQ(1, all.ack);
    EXPECT_TRUE(WaitUntil([&] { return static_cast<int32_t>(unit.Seen().size()) == all.replyCode; }));
    Lines names;
    for (const std::string& seen : unit.Seen())
        names.push_back(seen.substr(0, seen.find_first_of("EX ")));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ("A", names.front());
    EXPECT_EQ('X', unit.Seen().back()[names.back().size()]);
    EXPECT_EQ(503, List("").replyCode) << "an empty list has no first buffer";
}

TEST_F(DiagListingTest, OneListingRunsPerControllerWhileListingsOfOthersGoOn)
{
    Open(7);
    Open(8);
    unit.Hold(true);
    EXPECT_EQ(1, List("A").ack);
    const Answer again = List("B");
    EXPECT_EQ(0, again.ack);
    EXPECT_EQ(100, again.replyCode);
    EXPECT_EQ(1, List("B", 8).ack) << "another controller's listing";
    unit.Hold(false);
    EXPECT_TRUE(WaitUntil([&] { return unit.Seen().size() == 2; }));
    EXPECT_TRUE(WaitUntil([&] { return List("B").ack == 1; }));
    // A closed unit's controller waits for its unit again.
    core.Send({new DiCuCloseSignal(8)});
    EXPECT_EQ(105, List("A", 8).replyCode);
}

TEST_F(DiagListingTest, AListingWaitsForItsUnitToOpenAndGoesOnWhenItDoes)
{
    const Answer none = List("A", 9);
    EXPECT_EQ(0, none.ack);
    EXPECT_EQ(105, none.replyCode);
    const Answer other = Instruct(DynamicDiagProcess::TOKEN_LIST, 9, {"A"}, {new DiCuOpenSignal(10)});
    EXPECT_EQ(105, other.replyCode) << "another controller's unit opened";
    DynamicDiagProcess::SetOpenWait(20000);
    // The unit opens while the instruction waits: the listing runs.
    const Answer waited = Instruct(DynamicDiagProcess::TOKEN_LIST, 9, {"A"}, {}, {new DiCuOpenSignal(9)});
    EXPECT_EQ(1, waited.ack);
    EXPECT_EQ(1, waited.replyCode);
    EXPECT_TRUE(WaitUntil([&] { return unit.Seen() == Lines{"AX a1 a2 a3"}; }));
}

TEST_F(DiagListingTest, CountersAreReadAndPresetByName)
{
    EXPECT_EQ(1, Instruct(DynamicDiagProcess::TOKEN_COUNTER_LIMIT, 7, {"C", 9}).ack);
    EXPECT_EQ((std::vector<int32_t>{5, 5, 9}), core.Read("C"));
    EXPECT_EQ(1, Instruct(DynamicDiagProcess::TOKEN_COUNTER_RESET, 7, {"C", 2}).ack);
    EXPECT_EQ((std::vector<int32_t>{2, 5, 9}), core.Read("C"));
    EXPECT_EQ(0, Instruct(DynamicDiagProcess::TOKEN_COUNTER_RESET, 7, {"NOSUCH", 2}).ack);
    const Answer unknown = Instruct(DynamicDiagProcess::TOKEN_COUNTER_QUERY, 7, {"NOSUCH"});
    EXPECT_EQ(0, unknown.ack);
    EXPECT_EQ(502, unknown.replyCode);
}

TEST_F(DiagListingTest, AFileDumpAppendsEveryBufferAndTheEndMarkerAndRefusesNamesOutsideTheDrive)
{
    root.Write("RAM/dump.txt", "old\n");
    for (const char* name : {"../dump.txt", "/dump.txt", "a/../../dump.txt", "a\\b", "a\nb"})
    {
        SCOPED_TRACE(name);
        const Answer refused = Instruct(DynamicDiagProcess::TOKEN_FILE, 7, {"A,B", 3, name, 0});
        EXPECT_EQ(0, refused.ack);
        EXPECT_EQ(502, refused.replyCode);
    }
    EXPECT_EQ("old\n", root.Read("RAM/dump.txt"));

    const Answer dumped = Instruct(DynamicDiagProcess::TOKEN_FILE, 7, {"A,B", 3, "dump.txt"});
    EXPECT_EQ(1, dumped.ack);
    EXPECT_EQ(2, dumped.replyCode);
    EXPECT_TRUE(WaitUntil([&] { return root.Read("RAM/dump.txt").find("\n\n\n\n") != std::string::npos; }));
    const std::string expected = FileDump({Block('E', "A", {"a3", "a2", "a1"}), Block('X', "B", {"b1"})});
    EXPECT_EQ(expected, Normalised(root.Read("RAM/dump.txt"))) << "the old file is deleted first";
    // Shared: appended to as it is.
    EXPECT_EQ(1, Instruct(DynamicDiagProcess::TOKEN_FILE, 7, {"B", 3, "dump.txt", 1}).ack);
    EXPECT_TRUE(WaitUntil([&] { return root.Read("RAM/dump.txt").size() > expected.size() + 20; }));
    EXPECT_TRUE(WaitUntil([&] {
        const std::string text = Normalised(root.Read("RAM/dump.txt"));
        return text.size() > expected.size() && text.substr(expected.size()).rfind("DIX0001 B, T,", 0) == 0 &&
               text.ends_with(MARKER_LINE + "\n\n\n");
    })) << root.Read("RAM/dump.txt");
    // Without a drive, or with the flash drive on a core without one, nothing happens.
    for (int32_t drive : {0, 2})
        EXPECT_EQ((Answer{1, 0}), Instruct(DynamicDiagProcess::TOKEN_FILE, 7, {"A", drive, "other.txt"}));
    EXPECT_FALSE(root.HostExists("FLASH/other.txt"));
    EXPECT_TRUE(panics.Texts().empty());
}

// A dump's buffers go one by one, each after the one before has landed: a second instruction handled
// meanwhile, to another file or to the USB files, takes none of the first dump's buffers, nor does the
// first dump take the second's.
TEST_F(DiagListingTest, EachOfTwoDumpsSentAtOnceGoesWholeToItsOwnFiles)
{
    struct Case
    {
        const char* second;
        int32_t token;
        std::vector<Argument> arguments;
        std::map<std::string, std::string> files;
    };
    const std::string last = Block('X', "B", {"b1"});
    const Case cases[] = {
        {"to another file", DynamicDiagProcess::TOKEN_FILE, {"PANICST,B", 3, "two.txt"},
         {{"RAM/two.txt", FileDump({Block('E', "PANICST", {"q1"}), last})}}},
        {"to the USB files", DynamicDiagProcess::TOKEN_USB, {"PANICST,B"},
         {{"USB/SORBEL/DIAG/PANICST", Block('E', "PANICST", {"q1"})}, {"USB/SORBEL/DIAG/B", last}}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.second);
        std::filesystem::remove_all(root.Host("USB/SORBEL"));
        std::map<std::string, std::string> files = each.files;
        files["RAM/one.txt"] = FileDump({Block('E', "A", {"a3", "a2", "a1"}), last});
        EXPECT_EQ((std::vector<Answer>{{1, 2}, {1, 2}}),
                  InstructAtOnce({Command(DynamicDiagProcess::TOKEN_FILE, 7, {"A,B", 3, "one.txt"}),
                                  Command(each.token, 7, each.arguments)}));
        // Every file the dumps touch: those expected and any in the USB folder.
        const auto read = [&] {
            std::map<std::string, std::string> held;
            for (const auto& [file, text] : files)
                held[file] = Normalised(root.Read(file));
            std::error_code none;
            for (const auto& entry : std::filesystem::directory_iterator(root.Host("USB/SORBEL/DIAG"), none))
            {
                const std::string file = "USB/SORBEL/DIAG/" + entry.path().filename().string();
                held[file] = Normalised(root.Read(file));
            }
            return held;
        };
        EXPECT_TRUE(WaitUntil([&] { return read() == files; }));
        ASSERT_TRUE(SettleDump());
        EXPECT_EQ(files, read());
    }
}

// Two dumps sent at once to one file: the second waits until the first has ended, then deletes the file
// (flag 0) or appends to it (flag 1), as if it had been sent after the first had landed.
TEST_F(DiagListingTest, TheSecondOfTwoDumpsSentAtOnceToOneFileWaitsForTheFirst)
{
    const std::string first = FileDump({Block('E', "A", {"a3", "a2", "a1"}), Block('X', "B", {"b1"})});
    const std::string second = FileDump({Block('E', "PANICST", {"q1"}), Block('X', "B", {"b1"})});
    const struct
    {
        int32_t shared;
        std::string file;
    } cases[] = {{0, second}, {1, first + second}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.shared);
        root.Write("RAM/one.txt", "old\n");
        const std::string old = each.shared != 0 ? "old\n" : "";
        EXPECT_EQ((std::vector<Answer>{{1, 2}, {1, 2}}),
                  InstructAtOnce({Command(DynamicDiagProcess::TOKEN_FILE, 7, {"A,B", 3, "one.txt", each.shared}),
                                  Command(DynamicDiagProcess::TOKEN_FILE, 7, {"PANICST,B", 3, "one.txt", each.shared})}));
        EXPECT_TRUE(WaitUntil([&] { return Normalised(root.Read("RAM/one.txt")) == old + each.file; }))
            << root.Read("RAM/one.txt");
        ASSERT_TRUE(SettleDump());
        EXPECT_EQ(old + each.file, Normalised(root.Read("RAM/one.txt")));
    }
}

TEST_F(DiagListingTest, AFileThatDoesNotOpenKeepsTheConfigurationForTheNextInstruction)
{
    // A folder of the file's name, which the old file's deletion leaves: the open fails, the buffer is
    // skipped.
    root.Write("RAM/taken.txt/inside", "x");
    EXPECT_EQ((Answer{1, 1}), Instruct(DynamicDiagProcess::TOKEN_FILE, 7, {"A", 3, "taken.txt"}));
    ASSERT_TRUE(SettleDump()) << "the open is tried";
    EXPECT_EQ("x", root.Read("RAM/taken.txt/inside"));
    std::filesystem::remove_all(root.Host("RAM/taken.txt"));
    // The next dump goes to the kept file and ends it.
    EXPECT_EQ((Answer{1, 1}), Instruct(DynamicDiagProcess::TOKEN_USB, 7, {"B"}));
    EXPECT_TRUE(WaitUntil([&] { return root.Read("RAM/taken.txt").find("\n\n\n\n") != std::string::npos; }));
    EXPECT_EQ(0u, root.Read("RAM/taken.txt").rfind("DIX0001 B, ", 0));
    EXPECT_FALSE(root.HostExists("USB/SORBEL/DIAG/B"));
}

// A file that stays counts the dumps queued for it until their last buffer is in it: a second dump sent
// with the first is refused when the two would not fit below the bound, even before the first has
// landed; once it has, the file takes the next while it is below.
TEST_F(DiagListingTest, DumpsQueuedForAFileThatStaysCountTowardsItsBoundUntilTheyLand)
{
    const auto dump = [](const char* file) { return Command(DynamicDiagProcess::TOKEN_FILE, 7, {"A,L", 3, file, 1}); };
    const auto landed = [&](const std::string& file, size_t dumps) {
        return WaitUntil([&] {
            const std::string text = root.Read(file);
            size_t markers = 0;
            for (size_t at = text.find("end of diag dump"); at != std::string::npos; at = text.find("end of diag dump", at + 1))
                ++markers;
            return markers == dumps;
        });
    };
    // The first buffer of a dump may land before the second instruction is handled, the second buffer
    // not: the file below the bound by more than the first buffer and less than the dump.
    constexpr size_t BELOW = 200;
    const size_t bound = DiUsbProcess::MAX_FILE_SIZE;
    root.Write("RAM/queued.txt", std::string(bound - BELOW, 'q'));
    EXPECT_EQ((std::vector<Answer>{{1, 2}, {0, 104}}), InstructAtOnce({dump("queued.txt"), dump("queued.txt")}));
    ASSERT_TRUE(landed("RAM/queued.txt", 1));
    const size_t dumpBytes = root.Read("RAM/queued.txt").size() - (bound - BELOW);
    ASSERT_GT(dumpBytes, BELOW);
    // Below the bound by one and a half dumps: the second fits once the first has landed.
    root.Write("RAM/landed.txt", std::string(bound - dumpBytes * 3 / 2, 'q'));
    EXPECT_EQ((std::vector<Answer>{{1, 2}}), InstructAtOnce({dump("landed.txt")}));
    ASSERT_TRUE(landed("RAM/landed.txt", 1));
    EXPECT_EQ((std::vector<Answer>{{1, 2}}), InstructAtOnce({dump("landed.txt")}));
    EXPECT_TRUE(landed("RAM/landed.txt", 2));
    EXPECT_EQ((std::vector<Answer>{{0, 104}}), InstructAtOnce({dump("landed.txt")}));
}

TEST_F(DiagListingTest, AUsbDumpWritesEachBufferToAFileOfItsFirstSevenCharacters)
{
    const Answer dumped = Instruct(DynamicDiagProcess::TOKEN_USB, 7, {"A, PANICST,PANICSTACK"});
    EXPECT_EQ(1, dumped.ack);
    EXPECT_EQ(3, dumped.replyCode);
    // The later of two buffers with the same first seven characters replaces the earlier one's file.
    EXPECT_TRUE(WaitUntil([&] { return root.Read("USB/SORBEL/DIAG/PANICST").find("p1") != std::string::npos; }));
    EXPECT_EQ(0u, root.Read("USB/SORBEL/DIAG/PANICST").rfind("DIX0001 PANICSTACK, ", 0));
    EXPECT_NE(std::string::npos, root.Read("USB/SORBEL/DIAG/PANICST").find("\np2\np1\n"));
    EXPECT_EQ(0u, root.Read("USB/SORBEL/DIAG/A").rfind("DIE0001 A, ", 0));
    std::filesystem::remove_all(root.Host("USB"));
    EXPECT_EQ(105, Instruct(DynamicDiagProcess::TOKEN_USB, 7, {"A"}).replyCode) << "without a stick";
}
}  // namespace

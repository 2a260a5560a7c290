/*
 * Sends instruction lines to a running Parser and compares the complete answer lines. The fixture
 * starts a block with a Parser and an owner process, registers a small command set and finishes
 * the start-up phases, so every test begins with a Parser ready to answer. A line sent with Ask is
 * parsed and then executed, either by the owner or by a handler function, and the result comes
 * back as "RA" or "RE" with a code. The owner keeps what it last received in atomics, which the
 * tests read after the answer has arrived. Two tests at the end use ParserSignal instead, which
 * separates parsing from execution.
 */
#include "CmdTable.h"
#include "CoreConfiguration.h"
#include "FileSystemForcedLines.h"
#include "CuEventSignal.h"
#include "TraceOS.h"
#include "OccupyTable.h"
#include "ParElem.h"
#include "ParserSignal.h"
#include "ParserTestSupport.h"
#include "RangeTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint32_t QUERY_CLASS = 0x1;

// Replaces the inout argument 0 by its double in place, so the same slot that carried the input is
// printed as the output: "~DH 4" answers "~DH 8". The handler has to set the acknowledgement
// itself, because the command never passes through the owner that would otherwise do it.
void doubleIt(ParsedCommand& command)
{
    auto& totab = static_cast<TotabSignal&>(command);
    totab.setInt(totab.getInt(0, 0) * 2, 0, 0);
    totab.setAck(1);
}

class ParserInstructionTest : public ParserFixture
{
protected:
    ParserInstructionTest()
    {
        // Selects by token, the second column of the table below. The return value becomes the
        // reply code, and the owner acknowledges only 0, so token 6 turns into "RE 00042". Outputs
        // have to be filled in here, before the owner returns the command.
        owner->answer = [](TotabSignal& command) -> int32_t {
            switch (command.getToken())
            {
            case 2:
                command.setFixedPoint(FixedPoint(std::string("2.5")), 0, 0);
                return 0;
            case 6:
                return 42;
            case 8:
                command.setInt(5, 0, 0);
                return 0;
            default:
                return 0;
            }
        };
        // Each row gives syntax, token, owning process, direct handler and occupy class. Only the
        // "~DH" row names a handler instead of a process. The rows must be in place before
        // FinishStart runs phases 2 and 3.
        Register({
            {"PPMP:DIVO <in:Fixed_0_10000_2>", 1, "ParserTestOwner", nullptr, 0x2},
            {"PPMP:DIVO? <out:Fixed_0_10000_2>", 2, "ParserTestOwner", nullptr, QUERY_CLASS},
            {"MNEM [<in:int>]", 3, "ParserTestOwner", nullptr, 0x2},
            {"TWO <in:int><in:int>", 4, "ParserTestOwner", nullptr, 0x2},
            {"STR <in:String_8>", 5, "ParserTestOwner", nullptr, 0x2},
            {"ERR", 6, "ParserTestOwner", nullptr, 0x2},
            {"NEST <in:instr>", 7, "ParserTestOwner", nullptr, 0x2},
            {"Q? <out:int>", 8, "ParserTestOwner", nullptr, QUERY_CLASS},
            {"REP <in:Int_0_100...>", 9, "ParserTestOwner", nullptr, 0x2},
            {"~DH <inout:int>", 10, "NULL", &doubleIt, 0x2},
            {"OCC <in:int>", 11, "ParserTestOwner", nullptr, QUERY_CLASS},
            {"TXT <out:str>", 12, "ParserTestOwner", nullptr, 0x2},
        });
        FinishStart();
    }

    // Occupies the classes for holder on the Parser's table (the Parser is idle meanwhile).
    void Occupy(uint32_t mask, int32_t holder)
    {
        // The table belongs to the block, so it has to be fetched by a process running inside that
        // block and not by the test thread.
        RunInParserBlock(block, [&] { EXPECT_TRUE(Parser::getOccupyTable()->occupy(mask, holder)); });
    }
};

// "MNEM" nested count times, each level quoted with the other quote character than the one around it.
std::string nested(int count)
{
    std::string line = "MNEM 1";
    // Builds from the inside out, so level 1 is added last and the outermost quote is a single
    // one. For count 2, level 2 gives NEST "MNEM 1" and level 1 then gives NEST 'NEST "MNEM 1"'. A
    // count of 0 leaves the plain MNEM line.
    for (int level = count; level >= 1; --level)
    {
        const char quote = level % 2 == 1 ? '\'' : '"';
        line = std::string("NEST ") + quote + line + quote;
    }
    return line;
}

TEST_F(ParserInstructionTest, RepliesTable)
{
    struct Case
    {
        const char* line;
        const char* answer;
    };
    // Code 503 stands for an unknown instruction, 501 for wrong syntax and 502 for a value outside
    // its range. A refusal echoes the line as sent, while an acceptance prints the registered name
    // without its question mark, followed by the outputs. Arguments are separated by commas, and
    // blanks alone do not separate them. An error inside a nested instruction is raised by 10000 a
    // single time, so 503 becomes 10503 at depth one and at depth two alike.
    const Case cases[] = {
        {"XYZZY", "RE 00503 XYZZY"},
        {"ppmp:divo 0.5", "RA 00000 PPMP:DIVO "},
        {"PPMP:DIV 0.5", "RE 00503 PPMP:DIV 0.5"},
        {"PPMP:DIVO? ", "RA 00000 PPMP:DIVO 2.50"},
        {"PPMP:DIVO 10000.01", "RE 00502 PPMP:DIVO 10000.01"},
        {"PPMP:DIVO -0.01", "RE 00502 PPMP:DIVO -0.01"},
        {"PPMP:DIVO 10000", "RA 00000 PPMP:DIVO "},
        {"MNEM", "RA 00000 MNEM "},
        {"MNEM 1", "RA 00000 MNEM "},
        {"MNEM 1,2", "RE 00501 MNEM 1,2"},
        {"TWO 1 2", "RE 00501 TWO 1 2"},
        {"TWO 1 , 2", "RA 00000 TWO "},
        {"TWO,1,2", "RE 00501 TWO,1,2"},
        {"TWO 1,,2", "RE 00501 TWO 1,,2"},
        {"TWO 1,", "RE 00501 TWO 1,"},
        {" TWO 1,2", "RA 00000 TWO "},
        {"STR abc", "RE 00501 STR abc"},
        {"STR 'abc'", "RA 00000 STR "},
        {"STR \"12345678\"", "RA 00000 STR "},
        {"STR \"123456789\"", "RE 00502 STR \"123456789\""},
        {"MNEM 09", "RE 00501 MNEM 09"},
        {"MNEM 4294967296", "RE 00501 MNEM 4294967296"},
        {"Q?", "RA 00000 Q 5"},
        {"Q? 1", "RE 00501 Q? 1"},
        {"ERR", "RE 00042 ERR"},
        {"NEST 'MNEM 1'", "RA 00000 NEST "},
        {"NEST 'XYZ'", "RE 10503 NEST 'XYZ'"},
        {"NEST 'MNEM 1,2'", "RE 10501 NEST 'MNEM 1,2'"},
        {"NEST 'NEST \"XYZ\"'", "RE 10503 NEST 'NEST \"XYZ\"'"},  // shifted once
        {"NEST 'REP 101'", "RE 10502 NEST 'REP 101'"},
        {"REP 1,2,3", "RA 00000 REP "},
        {"REP 1,2,101", "RE 00502 REP 1,2,101"},
        {"REP", "RE 00501 REP"},
        {"~DH 4", "RA 00000 ~DH 8"},
        {"", "RE 00503"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.answer, Ask(c.line));
    }
    // Refused instructions are ordinary answers and must not cause a panic; the check also covers
    // the registrations made in the constructor.
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(ParserInstructionTest, IntegersReadDecimalOctalAndHexadecimal)
{
    struct Case
    {
        const char* line;
        int32_t value;
    };
    // A leading 0 selects octal, so 010 is 8. Hexadecimal input may use all 32 bits, which makes
    // 0xFFFFFFFF arrive as -1.
    const Case cases[] = {{"MNEM 0x10", 16}, {"MNEM 010", 8}, {"MNEM -7", -7}, {"MNEM 0xFFFFFFFF", -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(std::string("RA 00000 MNEM "), Ask(c.line));
        // Safe to read at this point because the owner stores the value before it returns the
        // command, and Ask waits for the answer.
        EXPECT_EQ(c.value, owner->lastFirstInt.load());
    }
    // The repeated parameter yields one argument per value, and blanks around the commas are
    // ignored.
    EXPECT_EQ("RA 00000 REP ", Ask("REP 1, 2 ,3"));
    EXPECT_EQ(3, owner->lastArgCount.load());
}

TEST_F(ParserInstructionTest, TextAnswersAreQuoted)
{
    // Replaces the answer function of the fixture while no command is under way. The text contains
    // double quotes, so the answer line has to enclose it in single ones.
    owner->answer = [](TotabSignal& command) -> int32_t {
        command.setStr("say \"hi\"", 0, 0);
        return 0;
    };
    EXPECT_EQ("RA 00000 TXT 'say \"hi\"'", Ask("TXT"));
}

TEST_F(ParserInstructionTest, NestingDeeperThanTheLimitIsASyntaxError)
{
    // The limit itself is still accepted and one level more is refused. That refusal carries the
    // plain 501 for the whole line, without the 10000 added for errors inside a nested
    // instruction.
    EXPECT_EQ("RA 00000 NEST ", Ask(nested(Parser::MAX_NESTING)));
    const std::string tooDeep = nested(Parser::MAX_NESTING + 1);
    EXPECT_EQ("RE 00501 " + tooDeep, Ask(tooDeep));
}

TEST_F(ParserInstructionTest, OccupiedClassRefusesOtherHoldersOnlyWhenChecked)
{
    // OCC and Q? belong to this class, while MNEM and NEST are in class 0x2, which stays free.
    // Holder 77 may go on using the class; holder 5 is refused only when its instruction asks for
    // the check.
    Occupy(QUERY_CLASS, 77);
    EXPECT_EQ("RE 00504 OCC 1", Ask("OCC 1", 5, true));
    EXPECT_EQ("RA 00000 OCC ", Ask("OCC 1", 5, false));
    EXPECT_FALSE(owner->lastFromCommandUnit.load());
    EXPECT_EQ("RA 00000 OCC ", Ask("OCC 1", 77, true));
    EXPECT_TRUE(owner->lastFromCommandUnit.load());
    EXPECT_EQ("RA 00000 MNEM ", Ask("MNEM 1", 5, true));
    // A nested instruction is checked with the outer one's holder.
    EXPECT_EQ("RE 00504 NEST 'OCC 1'", Ask("NEST 'OCC 1'", 5, true));
    // Q? sits two levels down and is still checked for holder 5. The occupancy code 504 is passed
    // up unchanged, unlike the parse errors that become 105xx.
    EXPECT_EQ("RE 00504 NEST 'NEST \"Q?\"'", Ask("NEST 'NEST \"Q?\"'", 5, true));
    EXPECT_EQ("RA 00000 NEST ", Ask("NEST 'OCC 1'", 77, true));

    // The holder's controller closing frees its classes.
    RunInParserBlock(block, [&] { OSUtil::Send(new CuEventSignal(77), Parser::getPid()); });
    // The close event was sent before this instruction, so the Parser has released the class by
    // the time it checks holder 5.
    EXPECT_EQ("RA 00000 OCC ", Ask("OCC 1", 5, true));
}

// While its core starts or stops, an instruction from outside (with the occupy check: a controller's, the
// shell's, a partner's) is refused with a forced line before it is even looked up; the core's own
// instructions are carried out all the same.
TEST_F(ParserInstructionTest, ACoreThatIsNotServingRefusesOnlyInstructionsFromOutside)
{
    std::unique_ptr<CoreConfiguration> core;
    RunInParserBlock(block, [&] { core = std::make_unique<CoreConfiguration>("ParserTestCore"); });
    FileSystemForcedLines forced;
    // The unknown XYZ shows the order of the checks: it gets 502 while the core is not serving,
    // and 503 only once serving lets it reach the lookup. A null forcedLine means that no line may
    // be written.
    const struct
    {
        bool serving;
        const char* line;
        bool fromOutside;
        const char* answer;
        const char* forcedLine;
    } cases[] = {
        {false, "MNEM 1", true, "RE 00502 MNEM 1", "PASR: FAILED:  core not ready! 'MNEM 1'"},
        {false, "XYZ", true, "RE 00502 XYZ", "PASR: FAILED:  core not ready! 'XYZ'"},
        {false, "MNEM 1", false, "RA 00000 MNEM ", nullptr},
        {true, "MNEM 1", true, "RA 00000 MNEM ", nullptr},
        {true, "XYZ", true, "RE 00503 XYZ", nullptr},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(std::string(each.line) + (each.serving ? " serving" : " starting"));
        core->SetServing(each.serving);
        EXPECT_EQ(each.answer, Ask(each.line, 5, each.fromOutside));
        // Take also empties the recorder, so each case sees only the lines it caused itself.
        const std::vector<std::string> lines = forced.Take();
        EXPECT_EQ(each.forcedLine != nullptr ? std::vector<std::string>{each.forcedLine} : std::vector<std::string>{},
                  lines);
    }
    // Destroys the core while the line recorder still exists; at the end of the scope the recorder
    // would go first.
    core.reset();
}

TEST_F(ParserInstructionTest, NoAnswerRequestedDeletesTheInstruction)
{
    TraceOS::SetSwitch(true);
    // The baseline is taken before anything is sent, so the later comparison shows whether both
    // instructions were deleted.
    const int32_t before = TraceOS::GetLiveCount(InstructionSignal::classId());
    RunInParserBlock(block, [&] {
        // One line fails at the lookup and the other travels to the owner and back, so both ways
        // of ending an instruction have to delete it.
        for (const char* line : {"XYZ", "MNEM 1"})
        {
            auto* instruction = new InstructionSignal(line);
            instruction->setNoAnswer(1);
            OSUtil::Send(instruction, Parser::getPid());
        }
    });
    EXPECT_EQ("RA 00000 MNEM ", Ask("MNEM 2"));  // handled after the two above
    // Polled, because the deletion takes place in other processes and may finish slightly after
    // the answer.
    EXPECT_TRUE(WaitUntil([&] { return TraceOS::GetLiveCount(InstructionSignal::classId()) == before; }));
    // The switch is static and would otherwise stay on for the tests that follow.
    TraceOS::SetSwitch(false);
}

TEST_F(ParserInstructionTest, ParserSignalParsesEveryPieceWithoutExecuting)
{
    RunInParserBlock(block, [&] {
        // The blank piece is skipped, which leaves three: MNEM at index 0, XYZ at 1 and the quoted
        // text at 2. A failed piece keeps its index and has a null command, so the indexes still
        // match the pieces.
        OSUtil::Send(new ParserSignal("MNEM 1;   ;XYZ;'~DH 2'"), Parser::getPid());
        SignalHandle<ParserSignal> answer = ReceiveSignal<ParserSignal>(5000);
        ASSERT_NE(nullptr, answer);
        ASSERT_EQ(3, answer->count());
        ASSERT_NE(nullptr, answer->getTotab(0));
        EXPECT_EQ(3, answer->getTotab(0)->getToken());
        EXPECT_EQ(owner->GetPid(), answer->getTotab(0)->getAddressee());
        EXPECT_EQ(nullptr, answer->getTotab(1));
        EXPECT_EQ(nullptr, answer->getTotab(2));
        EXPECT_TRUE(answer->hasFailed());
        EXPECT_EQ("RE 10503 XYZ;RE 10503 '~DH 2'", answer->getErrorText());
    });
    // Still the initial value, so the parsed MNEM never reached the owner.
    EXPECT_EQ(0, owner->lastToken.load());
}

TEST_F(ParserInstructionTest, InternalCommandForADirectHandlerIsExecutedByTheParser)
{
    RunInParserBlock(block, [&] {
        OSUtil::Send(new ParserSignal("~DH 21"), Parser::getPid());
        SignalHandle<ParserSignal> parsed = ReceiveSignal<ParserSignal>(5000);
        ASSERT_NE(nullptr, parsed);
        // Takes the command out of the parse result, because sending it gives it away while the
        // result is still held here.
        TotabSignal* command = parsed->takeTotab(0);
        ASSERT_NE(nullptr, command);
        // A command with a direct handler is addressed to the Parser, which calls doubleIt and
        // returns the command to this process: 21 becomes 42.
        EXPECT_EQ(Parser::getPid(), command->getAddressee());
        OSUtil::Send(command, command->getAddressee());
        SignalHandle<TotabSignal> done = ReceiveSignal<TotabSignal>(5000);
        ASSERT_NE(nullptr, done);
        EXPECT_EQ(42, done->getInt(0, 0));
        EXPECT_EQ(1, done->getAck());
    });
}
}  // namespace

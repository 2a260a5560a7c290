/*
 * Checks what the Parser's tables contain after ranges and commands have been registered, removed
 * or rejected. Most tests use the fixture, which has only run phase 1, and call FinishStart
 * themselves where the result depends on phases 2 and 3. The tables belong to a block, so they are
 * read inside RunInParserBlock, while Ask shows the effect on instructions. Two tests also use a
 * block without a Parser, to fix what the static access functions and the registrar return there.
 */
#include "CmdTable.h"
#include "FileSystemForcedLines.h"
#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"
#include "CommandRegistrar.h"
#include "OccupyTable.h"
#include "ParserTestSupport.h"
#include "RangeDefSignal.h"
#include "RangeTable.h"
#include "RegistrationAnswerSignal.h"
#include "RegistrationSignal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ParserRegistrationTest = ParserFixture;

TEST_F(ParserRegistrationTest, GenericRangesAfterTheFirstPhase)
{
    RunInParserBlock(block, [&] {
        RangeTable* ranges = Parser::getRangeTable();
        ASSERT_NE(nullptr, ranges);
        // The four base ranges and 151 names, four of which stand twice.
        EXPECT_EQ(4 + 151, ranges->count());
        // These four names are the ones defined twice. A second definition adds an element to the
        // existing range instead of a new entry, so the count does not grow.
        EXPECT_EQ(2u, ranges->find("Fixed_-1000_1000_3")->getElements().size());
        EXPECT_EQ(2u, ranges->find("Int_1_8")->getElements().size());
        EXPECT_EQ(2u, ranges->find("Fixed_-100_100_1")->getElements().size());
        EXPECT_EQ(2u, ranges->find("Int_1_300")->getElements().size());
        EXPECT_TRUE(ranges->find("Time_in_SecsSince1970")->checkInt(1700000000));
        EXPECT_EQ(3, ranges->find("Fixed3_0_MAX")->getPrecision());
        EXPECT_TRUE(ranges->find("Sync")->checkInt(80000));
        EXPECT_FALSE(ranges->find("Sync")->checkInt(70000));
        // Lengths are tested at the border: 20 characters fit String_20, and 17 are one too many
        // for String_16.
        EXPECT_TRUE(ranges->find("String_20")->checkStr(std::string(20, 'a')));
        EXPECT_FALSE(ranges->find("String_16")->checkStr(std::string(17, 'a')));
    });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(ParserRegistrationTest, RegistrationFaultsPanicAndAreRecorded)
{
    // Only the first row is valid. Names are compared without regard to case, so the second row
    // collides with it, and the others fail on their range or their process.
    Register({
        {"GOOD <in:int>", 1, "ParserTestOwner", nullptr, 0x2},
        {"good <in:float>", 2, "ParserTestOwner", nullptr, 0x2},
        {"BAD <in:NoSuchRange>", 3, "ParserTestOwner", nullptr, 0x2},
        {"LOST", 4, "NoSuchProcess", nullptr, 0x2},
        {"NONE", 5, "", nullptr, 0x2},
    });
    // Accepting an integer shows that the first definition survived the duplicate.
    EXPECT_EQ("RA 00000 GOOD ", Ask("GOOD 1"));
    // One panic per faulty row, in the order of the rows, so a bad row does not stop the ones
    // after it.
    EXPECT_EQ((std::vector<std::string>{"Parser: insertion in command table failed: good <in:float>",
                                        "Parser: registration failed: BAD <in:NoSuchRange>",
                                        "Parser: registration for unknown process 'NoSuchProcess'",
                                        "Parser: registration. No valid process nor valid directHandler found."}),
              panics.Texts());
    // Only the row with the unknown range leaves text here; the duplicate and the missing
    // processes show up as panics alone.
    EXPECT_EQ("error: parameter-list syntax (unknown type?)BAD <in:NoSuchRange>\n"
              "error: registration failed: BAD <in:NoSuchRange>\n",
              parser->getLastErrors());
}

TEST_F(ParserRegistrationTest, AnswerCarriesTheFixedSizeAndTimeTableCommandsSetTheLargest)
{
    RunInParserBlock(block, [&] {
        struct Case
        {
            const char* syntax;
            int32_t fixedSize;
        };
        // The size is 2 plus the parameters: 1 for Int_0_255 gives 3, and 4 for an int with 9 for
        // the optional float gives 15. A string parameter has no fixed size and yields -1.
        const Case cases[] = {
            {"AT:A <in:Int_0_255>", 3},
            {"AT:B <in:int>[<in:float>]", 2 + 4 + 9},
            {"AT:C? <out:str>", -1},
            {"AT:X:DEL <in:str>", -1},
            {"PLAIN", 2},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.syntax);
            auto* registration = new RegistrationSignal(c.syntax, 0, "ParserTestOwner", 1);
            // Has to be set before sending, since the signal is given away there; the answer comes
            // back to this same process.
            registration->setAnswerRequested(true);
            OSUtil::Send(registration, Parser::getPid());
            SignalHandle<RegistrationAnswerSignal> answer = ReceiveSignal<RegistrationAnswerSignal>(5000);
            ASSERT_NE(nullptr, answer);
            EXPECT_TRUE(answer->isAccepted());
            EXPECT_EQ(c.fixedSize, answer->getFixedSize());
        }
        EXPECT_EQ(-1, Parser::getMaxAtSize());  // published in phase 3
    });
    FinishStart();
    // The largest size among the AT commands, here that of AT:B. The query AT:C? and AT:X:DEL have
    // size -1 as well, yet they do not spoil the maximum.
    RunInParserBlock(block, [&] { EXPECT_EQ(15, Parser::getMaxAtSize()); });

    RunInParserBlock(block, [&] {
        // An ordinary AT command with a string makes the maximum -1, and AT:T with its fixed size
        // of 6, registered afterwards, does not bring it back.
        OSUtil::Send(new RegistrationSignal("AT:S <in:str>", 0, "ParserTestOwner", 1), Parser::getPid());
        OSUtil::Send(new RegistrationSignal("AT:T <in:int>", 0, "ParserTestOwner", 1), Parser::getPid());
    });
    // Runs phases 2 and 3 a second time, because the maximum is published only in phase 3.
    FinishStart();
    RunInParserBlock(block, [&] { EXPECT_EQ(-1, Parser::getMaxAtSize()); });
}

// Range definitions that reach the Parser before its first phase stay, beside the generic ranges.
class ParserEarlyRangeTest : public ParserFixture
{
protected:
    // The function runs after the Parser is constructed and before it is started, so both signals
    // are already waiting in its queue when phase 1 begins. It is called inside the block, which
    // lets getPid find the right Parser.
    ParserEarlyRangeTest()
        : ParserFixture([](InitSignal&) {
              OSUtil::Send(new RangeDefSignal("Early", "int", "1..5 STEP 1"), Parser::getPid());
              OSUtil::Send(new RangeDefSignal("Int_1_8", "int", "20..30 STEP 1"), Parser::getPid());
          })
    {
    }
};

TEST_F(ParserEarlyRangeTest, DefinitionsBeforeTheFirstPhaseStayBesideTheGenericRanges)
{
    RunInParserBlock(block, [&] {
        RangeTable* ranges = Parser::getRangeTable();
        ASSERT_NE(nullptr, ranges);
        // "Early" adds one name, while Int_1_8 already belongs to the generic names and adds none.
        EXPECT_EQ(4 + 151 + 1, ranges->count());
        ASSERT_NE(nullptr, ranges->find("Early"));
        EXPECT_TRUE(ranges->find("Early")->checkInt(5));
        // One element from the early definition and two from the generic ones. The value 25 below
        // can only come from the early 20..30.
        EXPECT_EQ(3u, ranges->find("Int_1_8")->getElements().size());
        EXPECT_TRUE(ranges->find("Int_1_8")->checkInt(25));
    });
}

TEST_F(ParserRegistrationTest, DeregistrationRemovesOnlyTheProcessOwnCommands)
{
    Register({
        {"MINE <in:int>", 1, "ParserTestOwner", nullptr, 0x1},
        {"THEIRS", 2, "Parser", nullptr, 0x1},
    });
    RunInParserBlock(block, [&] {
        // Removes by process id, so MINE goes and THEIRS, which belongs to the Parser, stays.
        Parser::deregister(owner->GetPid());
        OSUtil::Send(new RangeDefSignal("Late", "int", "1..5 STEP 1"), Parser::getPid());
    });
    EXPECT_EQ("RE 00503 MINE 1", Ask("MINE 1"));
    // A command of the Parser's own that it does not know is refused, never answered as done.
    EXPECT_EQ("RE 00503 THEIRS", Ask("THEIRS"));
    RunInParserBlock(block, [&] {
        // THEIRS is still in the table, so its 503 above came from the Parser as the executing
        // process and not from a failed lookup. The Parser's own commands are not counted here, as
        // phases 2 and 3 have not run.
        EXPECT_EQ(1, Parser::getCommandTable()->count());
        // A successful search also makes the class the current one, which the next line relies on.
        // Both commands were in this class, and one entry is left.
        ASSERT_TRUE(Parser::getOccupyTable()->findClassById(0x1));
        EXPECT_EQ(1u, Parser::getOccupyTable()->getCurrentClass()->getEntries().size());
        EXPECT_NE(nullptr, Parser::getRangeTable()->find("Late"));
    });
}

TEST(ParserBlockRecordTest, BlockWithoutParserGivesNeutralValues)
{
    int32_t block = OSUtil::CreateBlock("NoParserBlock", 0, "", true);
    RunInParserBlock(block, [] {
        // Callers can tell a block without a Parser by -1 or null. For the AT size, -1 is also the
        // value published when there is no fixed maximum.
        EXPECT_EQ(-1, Parser::getPid());
        EXPECT_EQ(nullptr, Parser::getCommandTable());
        EXPECT_EQ(nullptr, Parser::getRangeTable());
        EXPECT_EQ(nullptr, Parser::getOccupyTable());
        EXPECT_FALSE(Parser::isHexOutput());
        EXPECT_EQ(-1, Parser::getMaxAtSize());
    });
    OSUtil::KillBlock(block);
}
}  // namespace

namespace
{
// Uses only the ParsedCommand interface, so a handler can be written without knowing TotabSignal.
// It sets the acknowledgement itself, as no owner process is involved.
void answerSeven(ParsedCommand& command)
{
    command.setAck(1);
    command.setStr("seven", 0, 0);
}

TEST_F(ParserRegistrationTest, CodeBelowTheParserRegistersThroughTheRegistrar)
{
    const CommandRegistrar::Row rows[] = {{"~LOW? <out:String_8>", 3, "NULL", &answerSeven, CommandRegistrar::NON_OFFICIALS}};
    bool registered = false;
    RunInParserBlock(block, [&] { registered = CommandRegistrar::RegisterSyntaxList(1, rows); });
    EXPECT_TRUE(registered);
    // Works without FinishStart. Text without double quotes is enclosed in double quotes.
    EXPECT_EQ("RA 00000 ~LOW \"seven\"", Ask("~LOW?"));

    const int32_t otherBlock = OSUtil::CreateBlock("NoParserBlock", 0, "", true);
    // The same rows are refused where no Parser exists. The variable was true before, so the false
    // below is a fresh result.
    RunInParserBlock(otherBlock, [&] { registered = CommandRegistrar::RegisterSyntaxList(1, rows); });
    EXPECT_FALSE(registered);
    OSUtil::KillBlock(otherBlock);
}
}  // namespace

namespace
{
TEST_F(ParserRegistrationTest, ShellFunctionListsTheOccupyTable)
{
    Register({{"BOOT:X", 1, "ParserTestOwner", nullptr, 0x200}});
    FinishStart();
    const TraceFunction* function = nullptr;
    // Finds the function by its complete usage text, so a change to that text leaves the pointer
    // null.
    for (TraceFunction* candidate : TraceRegistry::instance().getFunctions())
        if (std::string(candidate->getUsage()) == "Parser_OccupyTable()    -   list occupy-table and -classes")
            function = candidate;
    ASSERT_NE(nullptr, function);
    FileSystemForcedLines lines;
    int result = -1;
    // The function lists the tables of the block it is called in, hence the call from inside.
    RunInParserBlock(block, [&] {
        StringTokenizer arguments("");
        result = function->call(arguments);
    });
    EXPECT_EQ(0, result);
    const std::vector<std::string> listed = lines.Get();
    // The command and the Parser's own 20, ordered by class.
    ASSERT_EQ(3u + 21u + 3u + 24u, listed.size());
    EXPECT_EQ("Occupy Table dump:", listed[0]);
    EXPECT_EQ("class-id     instruction", listed[1]);
    EXPECT_EQ(std::string(41, '-'), listed[2]);
    EXPECT_EQ("0x00000000 - OCPY <inout:int>", listed[3]);
    EXPECT_EQ("0x00000200 - BOOT:X", listed[9]);
    EXPECT_EQ("0x00000400 - ~PARSER:WASTEMEM <inout:int>", listed[23]);
    EXPECT_EQ("Occupy Classes:", listed[24]);
}
}  // namespace

/*
 * Checks the instruction lines a CosyListWriter sends, first as plain text and then by letting a
 * sequencer run them. In the table test a process sends the lines to itself, so they can be read
 * back from its own queue and compared as strings. The second test sends them to the block's
 * parser instead and then starts the list by its number, which shows that the text defines a list
 * that runs to its end.
 */
#include "CosyListWriter.h"
#include "CosyTestSupport.h"
#include "OSUtilProcessInfo.h"

namespace
{
struct WriterCase
{
    int32_t number;
    const char* description;
    std::function<void(CosyListWriter&)> build;
    Strings lines;
};

// The lines the writer sends, each as an instruction that wants no answer.
Strings Executed(int32_t number, const char* description, const std::function<void(CosyListWriter&)>& build)
{
    Strings lines;
    // The process addresses the lines to itself, so all of them are queued once execute returns,
    // and receiving without waiting until nothing comes collects them in order.
    FunctionProcess process("CosyWriterTest", [&] {
        CosyListWriter writer(number, description);
        build(writer);
        writer.execute(OSUtil::GetCurrentPid());
        while (SignalHandle<InstructionSignal> line = ReceiveSignal<InstructionSignal>(OSUtil::RECEIVE_NO_WAIT))
            lines.push_back(line->getInstruction() + (line->getNoAnswer() != 0 ? "" : " (answer wanted)"));
    });
    // The other process fills the local vector by reference, so it must have finished before the
    // vector is returned.
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
    return lines;
}

TEST(CosyListWriterTest, TheWriterFramesTheElementLinesAndNumbersThemInLowerCase)
{
    const WriterCase cases[] = {
        {-13, "CLST_CLEAN_UP",
         [](CosyListWriter& writer) {
             writer.add("cosy:clr");
             writer.addInt(80001);
             writer.add("COSY:CLR");
             writer.addInt(80002);
         },
         {"cosy:new -13,1", "cosy:trc -13,'>> CLST_CLEAN_UP'", "cosy:clr -13,80001", "cosy:clr -13,80002",
          "cosy:trc -13,'<< CLST_CLEAN_UP'"}},
        {5, "X",
         [](CosyListWriter& writer) {
             // The writer puts the comma after the list number, but further commas are the
             // caller's: 1, "," and 2 give "cosy:sync 5,1,2".
             writer.add("cosy:sync");
             writer.addInt(1);
             writer.add(",");
             writer.addInt(2);
         },
         {"cosy:new 5,1", "cosy:trc 5,'>> X'", "cosy:sync 5,1,2", "cosy:trc 5,'<< X'"}},
        {7, "Rinse",
         [](CosyListWriter& writer) {
             // A command may bring its argument in the same text. The list number goes between the
             // two, giving "cosy:iseq 7,'remo:strt'".
             writer.add("cosy:iseq 'REMO:STRT'");
             writer.add("cosy:wait");
             writer.addFloat(1.5);
             writer.add("cosy:ipar");
             writer.add("'REMO:PREP'");
             writer.add(",");
             writer.addInt(80003);
             // Without an argument no comma follows the number: "cosy:dcpo 7".
             writer.add("cosy:dcpo");
         },
         {"cosy:new 7,1", "cosy:trc 7,'>> Rinse'", "cosy:iseq 7,'remo:strt'", "cosy:wait 7,1.5",
          "cosy:ipar 7,'remo:prep',80003", "cosy:dcpo 7", "cosy:trc 7,'<< Rinse'"}},
        {8, "", [](CosyListWriter&) {}, {"cosy:new 8,1", "cosy:trc 8,'>> '", "cosy:trc 8,'<< '"}},
    };
    for (const WriterCase& writerCase : cases)
        EXPECT_EQ(writerCase.lines, Executed(writerCase.number, writerCase.description, writerCase.build))
            << writerCase.description;
}

TEST_F(CosyCoreTest, AModulesListTextMakesABuiltInList)
{
    RunInBlock(block, [&] {
        CosyListWriter writer(-13, "CLST_CLEAN_UP");
        writer.add("cosy:send");
        writer.addInt(80061);
        writer.add("cosy:iseq '~FORCE:REPLY \"ra\",0'");
        writer.execute(Parser::getPid());
    });
    // The parser has passed the list's lines on before it takes this one.
    EXPECT_EQ("RA 00000 COSY:MEM 628,0,1,4", Ask("COSY:MEM?"));
    // Stays -1 if no end signal arrives, so the 0 expected below proves that the list ended as
    // well as that it ended well.
    int32_t result = -1;
    RunInBlock(block, [&] {
        Cosy::startList("-13", 0, new CosyEndSignal(), 0);
        if (SignalHandle<CosyEndSignal> end = ReceiveSignal<CosyEndSignal>(WAIT_UNTIL_BOUND_MS))
            result = end->getResult();
    });
    EXPECT_EQ(0, result);
    EXPECT_TRUE(HasSync(80061));
}
}  // namespace

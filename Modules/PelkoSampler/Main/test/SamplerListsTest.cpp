/*
 * Compares the complete text the sampler lists send with an expected script built by hand.
 * WrittenLines lets a process send the lists to itself and drains its signal queue, while List
 * wraps the elements of an expected list in its opening and closing lines and puts the list number
 * into them. The test joins ten such lists and compares both sequences as a whole.
 */
#include "FunctionProcess.h"
#include "InstructionSignal.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "SamplerLists.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// Every line the sampler writes, in order, each an instruction that wants no answer.
Lines WrittenLines()
{
    Lines lines;
    // Signals go to a process, so the lists are written and read inside one; it fills lines
    // through the reference, which must not be read before the process has finished.
    FunctionProcess process("SamplerListsTest", [&] {
        SamplerLists::write(OSUtil::GetCurrentPid());
        // Nothing waits here: the loop ends at the first empty receive, so it counts on write
        // having sent all its lines before it returns.
        while (SignalHandle<InstructionSignal> line = ReceiveSignal<InstructionSignal>(OSUtil::RECEIVE_NO_WAIT))
            lines.push_back(line->getInstruction() + (line->getNoAnswer() != 0 ? "" : " (answer wanted)"));
    });
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
    return lines;
}

// The lines of one list: its opening, the elements and its closing.
Lines List(int number, const std::string& name, const Lines& elements)
{
    const std::string list = std::to_string(number);
    Lines lines{"cosy:new " + list + ",1", "cosy:trc " + list + ",'>> " + name + "'"};
    for (const std::string& element : elements)
    {
        // Only the first blank separates the command from its arguments; later ones belong to the
        // argument, as in "cosy:iseq 'wrmr -1'", which becomes "cosy:iseq -2,'wrmr -1'" in list
        // -2. A command without arguments gets just the number: "cosy:synp" turns into "cosy:synp
        // -2".
        const size_t blank = element.find(' ');
        lines.push_back(blank == std::string::npos ? element + " " + list
                                                   : element.substr(0, blank) + " " + list + "," + element.substr(blank + 1));
    }
    lines.push_back("cosy:trc " + list + ",'<< " + name + "'");
    return lines;
}

TEST(SamplerListsTest, TheTenListsOfARunReachTheParserLineByLine)
{
    Lines expected;
    for (const Lines& list : {
             List(-2, "CLST_G_MAIN",
                  {"cosy:inc 101,101", "cosy:inc 102,102", "cosy:inc 103,103", "cosy:inc 104,104", "cosy:inc 105,105",
                   "cosy:inc 106,106", "cosy:inc 107,107", "cosy:inc 108,108", "cosy:synp", "cosy:dec 101,101",
                   "cosy:sync 101", "cosy:call -13", "cosy:clr 303", "cosy:dec 108,108", "cosy:dec 102,102",
                   "cosy:sync 102", "cosy:dec 103,103", "cosy:sync 103", "cosy:iseq 'remo:prep'", "cosy:wait 0.6",
                   "cosy:dec 104,104", "cosy:sync 104", "cosy:iseq 'wrmr -1'", "cosy:dec 105,105", "cosy:sync 105",
                   "cosy:dec 106,106", "cosy:sync 106", "cosy:iseq 'sample:inj:modeq'", "cosy:iseq 'sample:state 1'",
                   "cosy:if 80103", "cosy:call -50", "cosy:fi", "cosy:if 80104", "cosy:call -51", "cosy:fi",
                   "cosy:iseq 'sample:state 0'"}),
             List(-13, "CLST_CLEAN_UP",
                  {"cosy:clr 80001", "cosy:clr 80002", "cosy:clr 80003", "cosy:clr 80101", "cosy:clr 80102",
                   "cosy:clr 80103", "cosy:clr 80104"}),
             List(-50, "CLST_BLANK_RUN",
                  {"cosy:dec 107,107", "cosy:if 108", "cosy:iseq 'remo:strt'", "cosy:fi", "cosy:call -57",
                   "cosy:call -58"}),
             List(-51, "CLST_STANDARD_RUN",
                  {"cosy:run -6,80001", "cosy:sync 80001,80101,0", "cosy:ifn 107", "cosy:call -56", "cosy:fi",
                   "cosy:call -57", "cosy:run -55,80002", "cosy:run -58,80003", "cosy:sync 80001",
                   "cosy:iseq 'sample:state 2'", "cosy:sync 80002", "cosy:sync 80003"}),
             List(-57, "CLST_BEGIN_RUN", {"cosy:sync 107", "cosy:sync 108", "cosy:ipar 'run',303"}),
             List(-58, "CLST_END_RUN",
                  {"cosy:sync 303", "cosy:iseq 'stpr'", "cosy:iseq 'remo:stop'", "cosy:iseq 'rpst'"}),
             List(-55, "CLST_MISSING_VIAL", {"cosy:if 80102", "cosy:wait 6", "cosy:iseq 'stpr'", "cosy:fi"}),
             List(-56, "CLST_FINISH_INJECT",
                  {"cosy:if 108", "cosy:ifn 80101", "cosy:trc 'todo: add pelko sampler injection'", "cosy:fi",
                   "cosy:dec 107,107", "cosy:else", "cosy:dec 107,107", "cosy:fi"}),
             List(-4, "CLST_INJ_DEFAULT_PROG", {"cosy:trc 'todo: add pelko sampler injprog'"}),
             List(-6, "CLST_INJ_PROG_PLACEHOLDER", {"cosy:wait 0.01"}),
         })
        expected.insert(expected.end(), list.begin(), list.end());
    // Order counts, within a list and between the lists, and so does the answer flag, because a
    // line that wants an answer carries a suffix no expected line has.
    EXPECT_EQ(expected, WrittenLines());
}
}  // namespace

#include "FracColLists.h"
#include "FunctionProcess.h"
#include "InstructionSignal.h"
#include "OSUtilProcessInfo.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// Every line the main writes, in order, and whether each one wants no answer.
Lines WrittenLines(bool& allWithoutAnswer)
{
    Lines lines;
    allWithoutAnswer = true;
    FunctionProcess process("FracColListsTest", [&] {
        FracColLists::write(OSUtil::GetCurrentPid());
        while (SignalHandle<InstructionSignal> line = ReceiveSignal<InstructionSignal>(OSUtil::RECEIVE_NO_WAIT))
        {
            lines.push_back(line->getInstruction());
            allWithoutAnswer = allWithoutAnswer && line->getNoAnswer() != 0;
        }
    });
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
    return lines;
}
}  // namespace

TEST(FracColListsTest, TheListsReachTheParserAsWrittenEachOpenedBeforeItsElements)
{
    bool allWithoutAnswer = false;
    const Lines lines = WrittenLines(allWithoutAnswer);
    EXPECT_TRUE(allWithoutAnswer);
    ASSERT_EQ(57u, lines.size());
    // The padding of the keywords stays as it is.
    EXPECT_EQ("COSY:INC  -2, 101, 101", lines[1]);
    EXPECT_EQ("COSY:IPAR -2,'RUN',80000", lines[32]);
    EXPECT_EQ("COSY:SYNC -11, 80044", lines.back());
    // Each list is opened once, before any of its elements.
    for (const std::string list : {"-2", "-1", "-9", "-10", "-11"})
    {
        SCOPED_TRACE(list);
        const auto opened = std::find(lines.begin(), lines.end(), "COSY:NEW  " + list);
        ASSERT_NE(lines.end(), opened);
        const auto element = [&](const std::string& line) { return line.find(" " + list + ",") != std::string::npos; };
        EXPECT_EQ(opened, std::find_if(lines.begin(), opened, element));
        EXPECT_NE(lines.end(), std::find_if(opened, lines.end(), element));
    }
}

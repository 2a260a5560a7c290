/*
 * Runs the shell's parse command inside the Parser's block and checks the text it prints.
 */
#include "ParserTestSupport.h"
#include "StaticCoreBase.h"
#include "StderrMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The debug shell's "parse" command reaches the block's real Parser, with the shell's holder id and the
// occupancy check.
class ParserShellParseTest : public ParserFixture
{
protected:
    std::string Parse(std::string line)
    {
        std::string word = "parse";
        char* argv[] = {word.data(), line.data()};
        StderrMessages console;
        // The command returns 0 even when the Parser refuses the line; the refusal appears only in
        // the printed text.
        RunInParserBlock(block, [&] { EXPECT_EQ(0, CmdParse(2, argv)); });
        std::string printed;
        // Keeps answer lines and the command's own messages, dropping other console output.
        for (const std::string& message : console.Take())
            if (message.rfind("R", 0) == 0 || message.rfind("parse", 0) == 0)
                printed += message;
        return printed;
    }
};

TEST_F(ParserShellParseTest, AnswersComeFromTheParser)
{
    Register({{"MNEM [<in:int>]", 3, "ParserTestOwner", nullptr, 0x1}});
    FinishStart();
    // The shell prints the code with four digits, where Ask uses five.
    EXPECT_EQ("RA0000 MNEM \n", Parse("MNEM 5"));
    EXPECT_EQ(5, owner->lastFirstInt.load());
    EXPECT_TRUE(owner->lastFromCommandUnit.load());
    EXPECT_EQ("RE0503 XYZZY\n", Parse("XYZZY"));
    EXPECT_EQ("RE0501 MNEM 1 2\n", Parse("MNEM 1 2"));
}
}  // namespace

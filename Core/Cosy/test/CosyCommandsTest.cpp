/*
 * Sends command lines to the block and compares the whole reply, which holds RA or RE, a
 * five-digit code and the command as the parser writes it back. The first test walks through a
 * table of commands, the second fills all 64 list places and then tries a line the lists cannot
 * take.
 */
#include "CosyTestSupport.h"

namespace
{
struct Exchange
{
    const char* line;
    // Passed on to Ask; the same line can be answered differently, as -404 is refused with 907
    // from the host and accepted otherwise.
    bool fromHost;
    const char* answer;
};

TEST_F(CosyCoreTest, TheCommandsAnswerTheirReplyCodes)
{
    // The order matters: list 5 exists from its COSY:NEW until its COSY:DEL, after which starting
    // it gives 901, as for the unknown list 77.
    const Exchange exchanges[] = {
        {"COSY:STRT 77", true, "RE 00901 COSY:STRT 77"},
        {"COSY:STOP 77", true, "RE 00901 COSY:STOP 77"},
        {"COSY:ACT? 77", true, "RE 00901 COSY:ACT 77"},
        {"COSY:DEL 77", true, "RE 00901 COSY:DEL 77"},
        {"COSY:NEW 5,1,'rinse'", true, "RA 00000 COSY:NEW 5,1,\"rinse\""},
        {"COSY:ACT? 5", true, "RE 00902 COSY:ACT 5"},
        {"COSY:NEW -404,'toggle'", true, "RE 00907 COSY:NEW -404,\"toggle\""},
        {"COSY:NEW -404,'toggle'", false, "RA 00000 COSY:NEW -404,\"toggle\""},
        // Built-in lists are out of the range of the deletion.
        {"COSY:DEL -404", false, "RE 00502 COSY:DEL -404"},
        {"COSY:STAT?", true, "RA 00000 COSY:STAT 0"},
        {"COSY:MEM?", true, "RA 00000 COSY:MEM 456,0,2,0"},
        {"COSY:STRT 5", true, "RA 00000 COSY:STRT 5"},
        {"COSY:STOP 5", true, "RA 00000 COSY:STOP 5"},
        {"COSY:DEL 5", true, "RA 00000 COSY:DEL 5"},
        {"COSY:STRT 5", true, "RE 00901 COSY:STRT 5"},
        {"COSY:TOUT 5", true, "RA 00000 COSY:TOUT 5.00"},
        {"~FORCE:REPLY 'ra',0", true, "RA 00000 ~FORCE:REPLY \"ra\",0"},
        {"~FORCE:REPLY 'xx',12", true, "RE 00012 ~FORCE:REPLY \"xx\",12"},
        {"COSY:TOUT?", true, "RA 00000 COSY:TOUT 0.00"},
        {"~COSY:DBUG:STAT?", true, "RA 00000 ~COSY:DBUG:STAT \"\""},
    };
    for (const Exchange& exchange : exchanges)
        EXPECT_EQ(exchange.answer, Ask(exchange.line, exchange.fromHost)) << exchange.line;
    EXPECT_EQ((Outputs{{}, {}}), cosyBlock->Sent()) << "a controller's refused start raises no event";
}

TEST_F(CosyCoreTest, TheSixtyFifthListAndALineThatIsNoElementAreRefused)
{
    // Stops at the first failure, since the refusal of list 65 needs all 64 places taken.
    for (int list = 1; list <= 64; ++list)
        ASSERT_EQ(0, Ask("COSY:NEW " + std::to_string(list)).find("RA 00000")) << list;
    EXPECT_EQ("RE 00903 COSY:NEW 65", Ask("COSY:NEW 65"));
    EXPECT_EQ("RA 00000 COSY:NEW 64", Ask("COSY:NEW 64")) << "a list of the 64 is replaced";
    // Static, because the table is registered by address and is still used after the registering
    // call has returned.
    static const SyntaxTableEntry foreign[] = {{"~COSYTEST <inout:Int_-32k_32k>", 99003, "Cosy", nullptr, 0x400}};
    RunInBlock(block, [] { Parser::registerSyntaxList(1, foreign); });
    EXPECT_EQ("RE 00909 ~COSYTEST 5", Ask("~COSYTEST 5"));
}
}  // namespace

/*
 * Builds two sequencer lists in a running host program through its controller port, runs the
 * larger one twice and compares its listing and its dump with fixed texts. Child list 6 is entered
 * before list 5, which calls it, and sync 401 is sent before the first start, so the IF can take
 * its first arm. Commands and queries go through one input unit, while the indicator and the dump
 * are read from the program's own output streams.
 */
#include "HostListings.h"
#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

// A controller on port 9100 runs a sequencer list that waits on its clock, branches on a sync, repeats a
// block, calls a child list, pushes and pops a parameter, switches an indicator and traces; it runs again,
// and its dump tells what it is made of.
namespace
{
TEST(PelkoHostCosyFlowTest, AListCombiningTheElementFamiliesRunsAndRunsAgain)
{
    TestFolder root("PelkoHostCosyFlow");
    RunningHost host(root, 165);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened()) << host.Program().ErrorOutput();
    const uint16_t unit = listings.Input();
    // Each pair is a line and its expected answer; text given in single quotes is answered in
    // double quotes. PUSH keeps STPT at 2.50, IPAR then sets 3.00, and POP brings 2.50 back. The
    // POP for list 6 is refused with 918, as that list has no PUSH before it.
    controller.ExpectAnswers(unit, {
                                       {"STPT 2.50", "RA 00000 STPT 2.50"},
                                       {"COSY:NEW 6", "RA 00000 COSY:NEW 6"},
                                       {"COSY:TRC 6,'child'", "RA 00000 COSY:TRC 6,\"child\""},
                                       {"COSY:NEW 5,1,'rinse'", "RA 00000 COSY:NEW 5,1,\"rinse\""},
                                       {"COSY:TRC 5,'rinse'", "RA 00000 COSY:TRC 5,\"rinse\""},
                                       {"COSY:WAIT 5,0.20", "RA 00000 COSY:WAIT 5,0.20"},
                                       {"COSY:PUSH 5,'STPT'", "RA 00000 COSY:PUSH 5,\"STPT\""},
                                       {"COSY:IPAR 5,'STPT 3.00'", "RA 00000 COSY:IPAR 5,\"STPT 3.00\""},
                                       {"COSY:REPT 5,3", "RA 00000 COSY:REPT 5,3"},
                                       {"COSY:IF 5,401", "RA 00000 COSY:IF 5,401"},
                                       {"COSY:~LED 5,2,1", "RA 00000 COSY:~LED 5,2,1"},
                                       {"COSY:ELSE 5", "RA 00000 COSY:ELSE 5"},
                                       {"COSY:REM 5,'no sync'", "RA 00000 COSY:REM 5,\"no sync\""},
                                       {"COSY:FI 5", "RA 00000 COSY:FI 5"},
                                       {"COSY:ERPT 5", "RA 00000 COSY:ERPT 5"},
                                       {"COSY:CALL 5,6", "RA 00000 COSY:CALL 5,6"},
                                       {"COSY:POP 5", "RA 00000 COSY:POP 5"},
                                       {"COSY:POP 6", "RE 00918 COSY:POP 6"},
                                       {"COSY:SND 401", "RA 00000 COSY:SND 401"},
                                   });
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_EQ("RA 00000 COSY:STRT 5", controller.Ask(unit, "COSY:STRT 5"));
        // The answer to STRT does not mean that the list has finished, so the status is polled.
        // STPT may be read only afterwards, because between IPAR and POP it is 3.00.
        EXPECT_TRUE(WaitUntil([&] { return controller.Ask(unit, "COSY:STAT?") == RunningHost::FirstCoreSequencerStat(0); }))
            << host.Program().ErrorOutput();
        EXPECT_EQ("RA 00000 STPT 2.50", controller.Ask(unit, "STPT?")) << "the POP restored the pushed value";
    }
    // Only the IF arm holds the LED element, the ELSE arm just a remark, so this line shows that
    // the sync was found.
    EXPECT_TRUE(host.Program().WaitForOutputLine("LED 2: on", 5000)) << host.Program().Output();
    EXPECT_EQ("RA 00000 ~COSY:CHILD 5,\"none\"", controller.Ask(unit, "~COSY:CHILD? 5"));
    EXPECT_EQ("LIX0001 COSY:5, T\nCOSY:TRC 5,'rinse';COSY:WAIT 5,0.20;COSY:PUSH 5,'STPT';COSY:IPAR 5,'STPT 3.00';COSY:REPT 5,3;"
              "COSY:IF 5,401;COSY:~LED 5,2,1;COSY:ELSE 5;COSY:REM 5,'no sync';COSY:FI 5;COSY:ERPT 5;COSY:CALL 5,6;"
              "COSY:POP 5;\n",
              listings.List("COSY:5"));
    EXPECT_EQ("RA 00000 COSY:DUMP 5", controller.Ask(unit, "COSY:DUMP 5"));
    const std::string end = "COSY:~END 5 : self=14, next=1, endSync=0, endSignal=0x0\n";
    // The end element is the last line of the dump, so once it is there the copy taken next holds
    // the whole dump.
    ASSERT_TRUE(host.Program().WaitForErrorText(end, 5000)) << host.Program().ErrorOutput();
    const std::string output = host.Program().ErrorOutput();
    // Searching from the back picks the latest dump header. Without the check that follows, a
    // missing header would make substr throw.
    const size_t dump = output.rfind("----\nCOSY-List[5]");
    ASSERT_NE(std::string::npos, dump);
    // The links show the control flow: IF goes to 7 when true and to 9, past the ELSE, when false;
    // ELSE at 8 jumps to 11, past the other arm. ERPT leads back to 5, where REPT either enters
    // the block at 6 or leaves to 12.
    EXPECT_EQ("----\n"
              "COSY-List[5]'READY', cnsmrId=17C0, anaStmp=0, runID=2\n"
              "child(s) none\n"
              "stack empty\n"
              "COSY:~ERR 5 : self=0, next=0\n"
              "COSY:TRC 5,'rinse' : self=1, next=2\n"
              "COSY:WAIT 5,0.20 : self=2, next=3\n"
              "COSY:PUSH 5,'STPT' : self=3, next=4\n"
              "COSY:IPAR 5,'STPT 3.00' : self=4, next=5\n"
              ".COSY:REPT 5,3 : self=5, next=6, end=12\n"
              "..COSY:IF 5,401 : self=6, next=7, else=9\n"
              "..COSY:~LED 5,2,1 : self=7, next=8\n"
              "..COSY:ELSE 5 : self=8, next=11, if=6\n"
              "..COSY:REM 5,'no sync' : self=9, next=10\n"
              "..COSY:FI 5 : self=10, next=11\n"
              ".COSY:ERPT 5 : self=11, next=5\n"
              "COSY:CALL 5,6 : self=12, next=13\n"
              "COSY:POP 5 : self=13, next=14\n" +
                  end,
              output.substr(dump, output.find(end, dump) + end.size() - dump));
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}
}  // namespace

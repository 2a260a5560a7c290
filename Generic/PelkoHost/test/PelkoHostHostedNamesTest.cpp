#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>

// A hosted slave core keeps what its controller names it while it runs: the nick name (30 characters at
// most), its true type (none set), and the colours of its LED states, which a core without FLASH keeps
// in memory. None of these commands ends the program.
namespace
{
TEST(PelkoHostHostedNamesTest, AHostedCoreKeepsItsNickNameAndLedColoursAndAnswersItsTrueType)
{
    RunningSlaveHost running("PelkoHostHostedNames", 251, "P5108K");
    ASSERT_TRUE(running.ready);
    HostController controller(running.host);
    const uint16_t unit = controller.OpenOnceKnown("P5108K", "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    const std::string longest(30, 'n');
    const std::string tooLong(31, 'n');
    controller.ExpectAnswers(unit, {
                                       {"NAME?", "RA 00000 NAME \"\""},
                                       {"NAME \"bench\"", "RA 00000 NAME \"bench\""},
                                       {"NAME?", "RA 00000 NAME \"bench\""},
                                       {"TYP1?", "RA 00000 TYP1 \"\""},
                                       {"STATUS:~COLOR 1,50,50", "RA 00000 STATUS:~COLOR 1,50,50"},
                                       {"STATUS:~COLOR? 1", "RA 00000 STATUS:~COLOR 1,50,50,0"},
                                   });
    EXPECT_EQ("RA 00000 NAME \"" + longest + "\"", controller.Ask(unit, "NAME \"" + longest + "\""));
    EXPECT_EQ("RE 00502 NAME \"" + tooLong + "\"", controller.Ask(unit, "NAME \"" + tooLong + "\""));
    EXPECT_EQ("RA 00000 NAME \"" + longest + "\"", controller.Ask(unit, "NAME?"));
    // The colours stay off the FLASH drive, whose shared file is the module's.
    EXPECT_FALSE(std::filesystem::exists(running.host.Root() + "/FLASH/LEDColors.txt"));
    const int exit = running.host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << exit;
}
}  // namespace

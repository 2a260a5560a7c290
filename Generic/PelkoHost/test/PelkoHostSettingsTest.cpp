#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

// A controller on port 9100 keeps instrument settings in the module core across a restart of the
// program, and drives the timed analysis repetitions' commands.
namespace
{
// The longest key and value a setting may have.
const std::string LONG_KEY(48, 'K');
const std::string LONG_VALUE = std::string(499, 'v') + "!";

TEST(PelkoHostSettingsTest, SettingsOutliveARestartAndTheRepetitionCommandsAnswer)
{
    TestFolder root("PelkoHostSettings");
    {
        RunningHost host(root, 71);
        ASSERT_TRUE(host.Ready());
        HostController controller(host);
        const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
        ASSERT_NE(HostController::REFUSED, unit);
        controller.ExpectAnswers(unit, {
            {"CONFIG:RMN?", "RA 00000 CONFIG:RMN 100"},
            {"CONFIG:SET \"Column\",\"C18 150 mm\"", "RA 00000 CONFIG:SET \"Column\",\"C18 150 mm\""},
            {"CONFIG:SET \"../Column\",\"x\"", "RE 00502 CONFIG:SET \"../Column\",\"x\""},
            {"CONFIG:GET? \"Missing\"", "RE 00502 CONFIG:GET \"Missing\""},
            {"ACT:TARP?", "RA 00000 ACT:TARP 0,0,0,0.00,0.00"},
            {"TARP:MAP 75000", "RE 00502 TARP:MAP 75000"},
            {"TARP:MAP 80005", "RA 00000 TARP:MAP 80005"},
            {"TARP:STOP", "RA 00000 TARP:STOP"},
        });
        // Its answers carry the whole value, closing quote and all.
        const std::string longSetting = "CONFIG:SET \"" + LONG_KEY + "\",\"" + LONG_VALUE + "\"";
        EXPECT_EQ("RA 00000 " + longSetting, controller.Ask(unit, longSetting));
        EXPECT_EQ("RA 00000 CONFIG:GET \"" + LONG_KEY + "\",\"" + LONG_VALUE + "\"",
                  controller.Ask(unit, "CONFIG:GET? \"" + LONG_KEY + "\""));
        const int exit = host.Stop();
        EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
    }
    RunningHost host(root, 71);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    // The core reads the stored settings during its start-up, which a command can overtake.
    EXPECT_EQ("RA 00000 CONFIG:GET \"Column\",\"C18 150 mm\"",
              AskUntil(controller, host.Program(), unit, "CONFIG:GET? \"Column\"", "RA 00000"));
    EXPECT_EQ("RA 00000 CONFIG:GET \"" + LONG_KEY + "\",\"" + LONG_VALUE + "\"",
              controller.Ask(unit, "CONFIG:GET? \"" + LONG_KEY + "\""));
    EXPECT_EQ("RA 00000 CONFIG:RMN 98", controller.Ask(unit, "CONFIG:RMN?"));
}
}  // namespace

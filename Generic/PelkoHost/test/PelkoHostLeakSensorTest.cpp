#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <sys/wait.h>

// The leak commands of the module from outside: a controller on port 9100 sends each of them to the
// fraction collector's core (sensors in slots 0 and 2), with and without its optional slot, and each
// is answered by its own syntax while the program goes on.
namespace
{
TEST(PelkoHostLeakSensorTest, EveryLeakCommandIsAnsweredWithAndWithoutItsSlot)
{
    TestFolder root("PelkoHostLeakCommands");
    RunningHost host(root, 57);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    // Slot 0's sensor warms up after the start; "~LKWU" without a slot ends its warm-up (its answer, of a
    // command with arguments but none given, is the mnemonic and a blank).
    controller.ExpectAnswers(unit, {
        {"ACT:LEAK:STATE?", "RA 00000 ACT:LEAK:STATE \"WARMUP\""},
        {"~LKWU", "RA 00000 ~LKWU "},
    });
    EXPECT_EQ("RA 00000 ACT:LEAK:STATE \"OK\"",
              AskUntil(controller, host.Program(), unit, "ACT:LEAK:STATE?", "RA 00000 ACT:LEAK:STATE \"OK\""));
    controller.ExpectAnswers(unit, {
        {"~LKWU 0", "RA 00000 ~LKWU 0"},
        {"~LKWU 2", "RA 00000 ~LKWU 2"},
        {"~LKWU 1", "RE 00502 ~LKWU 1"},
        {"~LK 1", "RA 00000 ~LK 1"},
        {"~LK?", "RA 00000 ~LK 1"},
        {"~LK 0,0", "RA 00000 ~LK 0,0"},
        {"~LK? 0", "RA 00000 ~LK 0,0"},
        {"~LK? 2", "RA 00000 ~LK 2,0"},
        {"~LK? 1", "RE 00502 ~LK 1"},
        {"~LKP 2,1", "RA 00000 ~LKP 2,1"},
        {"~LKP? 2", "RA 00000 ~LKP 2,1"},
        {"~LKP 0", "RA 00000 ~LKP 0"},
        {"~LKP 2,0", "RA 00000 ~LKP 2,0"},
        {"~LKP?", "RA 00000 ~LKP 0"},
        {"LEAK:PWR 0,1", "RA 00000 LEAK:PWR 0,1"},
        {"LEAK:PWR 1", "RA 00000 LEAK:PWR 1"},
        {"LEAK:PWR?", "RA 00000 LEAK:PWR 1"},
        {"LEAK:PWR? 2", "RA 00000 LEAK:PWR 2,1"},
        {"ACT:LEAK:STATE? 0", "RA 00000 ACT:LEAK:STATE 0,\"OK\""},
        {"ACT:LEAK:MODE?", "RA 00000 ACT:LEAK:MODE 1"},
        {"ACT:LEAK:MODE? 2", "RA 00000 ACT:LEAK:MODE 2,1"},
        {"LEAK:SENSORS?", "RA 00000 LEAK:SENSORS \"LeakPlane\",\"\",\"External\",\"\",\"\",\"\",\"\",\"\""},
        {"~LEAK 1", "RA 00000 ~LEAK 1"},
        {"~LEAK 0,0", "RA 00000 ~LEAK 0,0"},
    });
    // The measured temperature, current and state of the sensor.
    const std::string values = "[0-9]+\\.[0-9],[0-9]+\\.[0-9],-?[0-9]+";
    for (const auto& [line, answered] : {std::pair{"ACT:LEAK?", ""}, std::pair{"ACT:LEAK? 2", "2,"}})
    {
        const std::string answer = controller.Ask(unit, line);
        EXPECT_TRUE(std::regex_match(answer, std::regex(std::string("RA 00000 ACT:LEAK ") + answered + values)))
            << answer;
    }
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
    EXPECT_EQ(std::string::npos, host.Program().ErrorOutput().find("PANIC")) << host.Program().ErrorOutput();
}
}  // namespace

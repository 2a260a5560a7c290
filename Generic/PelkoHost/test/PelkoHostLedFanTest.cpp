#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

// The status LED and the fans of the module from outside: the console's status picture and indicator 4
// while a controller on port 9100 identifies the module, blinks its LED and sets its fans.
namespace
{
// A line the program never prints.
constexpr char NO_LINE[] = "\x01";

// The console's lines of the status picture, or of indicator 4 with led4, in order, from position from on.
std::vector<std::string> LedLines(const std::string& output, size_t from = 0, bool led4 = false)
{
    std::vector<std::string> lines;
    const std::regex line(led4 ? "(LED 4: [a-z]+)" : "(Status picture: [0-9]+)");
    const std::string tail = output.substr(std::min(from, output.size()));
    for (auto match = std::sregex_iterator(tail.begin(), tail.end(), line); match != std::sregex_iterator(); ++match)
        lines.push_back((*match)[1]);
    return lines;
}

// Waits until the console's LED lines after position from are exactly wanted.
bool ShowsExactly(ChildProcess& program, size_t from, const std::vector<std::string>& wanted)
{
    return WaitUntil([&] {
        (void)program.WaitForOutputLine(NO_LINE, 20);  // reads what the program printed
        return LedLines(program.Output(), from) == wanted;
    });
}

const std::string ON = "LED 4: on";
const std::string OFF = "LED 4: off";
const std::string OFF_PICTURE = "Status picture: 131";
const std::string GREEN = "Status picture: 132";
const std::string RED = "Status picture: 133";
const std::string YELLOW = "Status picture: 134";

TEST(PelkoHostLedFanTest, TheStatusLedPlaysItsSequencesAndTakesTheLedCommands)
{
    TestFolder root("PelkoHostLed");
    RunningHost host(root, 116);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    // The start-up sequence: red, yellow and green for a second each, then the wished state, off. The
    // console shows the lamp from the simulated FPGA's first step on (its timer runs from INIT 4), which
    // a loaded machine may reach after the first colours: what it shows is the sequence's end, in order.
    const std::vector<std::string> startUp = {RED, YELLOW, GREEN, OFF_PICTURE};
    std::vector<std::string> shown;
    EXPECT_TRUE(WaitUntil([&] {
        (void)program.WaitForOutputLine(NO_LINE, 20);
        shown = LedLines(program.Output());
        return std::find(shown.begin(), shown.end(), OFF_PICTURE) != shown.end();
    })) << program.Output();
    const auto off = std::find(shown.begin(), shown.end(), OFF_PICTURE);
    if (off != shown.end())
        shown.erase(off + 1, shown.end());
    EXPECT_TRUE(!shown.empty() && shown.size() <= startUp.size() &&
                std::equal(shown.begin(), shown.end(), startUp.end() - static_cast<std::ptrdiff_t>(shown.size())))
        << program.Output();
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    // The wished state follows the two cores' start-up and the robot's initialisations, which a loaded
    // machine may still run when a sequence below plays and which then come between its steps: the
    // sequences are played once both cores have ended their start-up, the robot is ready again and the
    // lamp is off.
    const uint16_t second = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, second);
    EXPECT_EQ("RA 00000 ~TRIG 4", controller.Ask(second, "~TRIG 4"));
    ASSERT_TRUE(EndTheStartUpWithTheRobotReady(controller, unit));
    EXPECT_TRUE(WaitUntil([&] {
        (void)program.WaitForOutputLine(NO_LINE, 20);
        const std::vector<std::string> lines = LedLines(program.Output());
        return !lines.empty() && lines.back() == OFF_PICTURE;
    })) << program.Output();

    // "IDN" is answered at once; its sequence follows at 500 ms steps.
    size_t from = program.Output().size();
    EXPECT_EQ("RA 00000 IDN", controller.Ask(unit, "IDN"));
    const std::vector<std::string> identify = {YELLOW, GREEN, YELLOW, GREEN, YELLOW, GREEN, OFF_PICTURE};
    EXPECT_TRUE(ShowsExactly(program, from, identify)) << program.Output().substr(from);
    from = program.Output().size();
    EXPECT_EQ("RA 00000 ~IDN", controller.Ask(unit, "~IDN"));
    EXPECT_TRUE(ShowsExactly(program, from, identify)) << program.Output().substr(from);

    // "~BLINK" comes back with the acknowledge the parser set; the rules of triggers 404 and 405 start
    // and stop the blinking: red and off alternate until the next step after the stop.
    from = program.Output().size();
    EXPECT_EQ("RA 00000 ~BLINK 1", controller.Ask(unit, "~BLINK 1"));
    EXPECT_TRUE(ShowsExactly(program, from, {RED, OFF_PICTURE, RED, OFF_PICTURE}));
    EXPECT_EQ("RA 00000 ~BLINK 0", controller.Ask(unit, "~BLINK 0"));
    EXPECT_TRUE(WaitUntil([&] {
        (void)program.WaitForOutputLine(NO_LINE, 20);
        const std::vector<std::string> lines = LedLines(program.Output(), from);
        return !lines.empty() && lines.back() == OFF_PICTURE;
    }));
    from = program.Output().size();
    // No more blinking: the wished state shows at once, a colour change shows its state. Indicator 4 also
    // shows the parser's activity (switched at every 15th instruction of the program, on receipt, before
    // the instruction's command runs): where the LED sets the indicator it has the last word; red leaves
    // it as it was, and so as the parser may have just switched it (the handler's unit tests show that red
    // leaves it).
    const struct
    {
        const char* command;
        const char* answer;
        std::vector<std::string> shown;
        const std::string* led4;
    } steps[] = {
        {"~LED 2", "RA 00000 ~LED 2", {YELLOW}, &ON},
        {"STATUS:~COLOR 3,50,50", "RA 00000 STATUS:~COLOR 3,50,50", {YELLOW, RED}, nullptr},
        {"STATUS:~COLOR? 3", "RA 00000 STATUS:~COLOR 3,50,50,0", {YELLOW, RED}, nullptr},
        {"~LED 0", "RA 00000 ~LED 0", {YELLOW, RED, OFF_PICTURE}, &OFF},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ(step.answer, controller.Ask(unit, step.command));
        EXPECT_TRUE(ShowsExactly(program, from, step.shown)) << step.command << program.Output().substr(from);
        if (step.led4 == nullptr)
            continue;
        // A change within a second of the last one shows as blinking first.
        EXPECT_TRUE(WaitUntil([&] {
            (void)program.WaitForOutputLine(NO_LINE, 20);
            const std::vector<std::string> lines = LedLines(program.Output(), from, true);
            return !lines.empty() && lines.back() == *step.led4;
        })) << step.command << program.Output().substr(from);
    }
    EXPECT_EQ("0, 0, 0\n0, 100, 0\n100, 100, 0\n50, 50, 0\n", TestFolder::Read(root.Path() + "/FLASH/LEDColors.txt"));
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
}

// The module's fan 0 runs at the static main's 80 % from the start; a controller sets it, reads its speed
// from the simulated tacho and switches the fan monitoring, which a restart keeps. The robot adds fan 1.
TEST(PelkoHostLedFanTest, AControllerSetsAndReadsTheModulesFanAndTheMonitoringOutlivesARestart)
{
    TestFolder root("PelkoHostFan");
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        RunningHost host(root, 117);
        ASSERT_TRUE(host.Ready());
        HostController controller(host);
        const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
        ASSERT_NE(HostController::REFUSED, unit);
        const std::string monitoring = start == 0 ? "RA 00000 ~FAE 1" : "RA 00000 ~FAE 0";
        controller.ExpectAnswers(unit, {
            {"~FAN? 0", "RA 00000 ~FAN 0,80.00"},
            {"~FAE?", monitoring.c_str()},
            {"~FAE? 0", "RA 00000 ~FAE 0,1"},
            {"ACT:FAN? 3", "RE 00502 ACT:FAN 3"},
            // The robot's second fan is fan 1: a fan number is needed now, and fan 2 is unknown.
            {"~FAE 2,1", "RE 00502 ~FAE 2,1"},
            {"~FAN 0,50", "RA 00000 ~FAN 0,50.00"},
            {"~FAN?", "RE 00501 ~FAN "},
            {"~FAN? 0", "RA 00000 ~FAN 0,50.00"},
            {"~FAE 0,0", "RA 00000 ~FAE 0,0"},
            {"~FAE? 0", "RA 00000 ~FAE 0,0"},
            {"~FAE 0", "RA 00000 ~FAE 0"},
            {"~FAE?", "RA 00000 ~FAE 0"},
        });
        // The simulated tacho follows the duty: 50 % of the PWM range reads 49.
        EXPECT_TRUE(WaitUntil([&] { return controller.Ask(unit, "ACT:FAN? 0") == "RA 00000 ACT:FAN 0,49.00"; }));
        const int exit = host.Stop();
        EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
    }
}
}  // namespace

#include "RunningHost.h"
#include "RunningSlaveHost.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>

// The fraction box on the command line is hosted in a core of its own beside the module's cores, on the
// bus of the test's own hub; a controller opens that core's input unit.
namespace
{
constexpr char SLAVE_TYPE[] = "P5112K";

TEST(PelkoHostFractionBoxTest, TheHostedBoxComesUpAndPurgesFlushesAndSwitchesServiceMode)
{
    RunningSlaveHost started("PelkoHostFractionBoxUp", 228, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();

    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();

    // The built-in lists and the fraction collection's are there after the start (the parser builds them
    // one line after another, the last one last); no other.
    EXPECT_EQ("RA 00000 COSY:DUMP -10", AskUntil(controller, program, commands, "COSY:DUMP -10", "RA 00000 COSY:DUMP -10", 10000));
    for (const char* list : {"-1", "-2", "-9", "-42", "-43"})
        EXPECT_EQ(std::string("RA 00000 COSY:DUMP ") + list, controller.Ask(commands, std::string("COSY:DUMP ") + list));
    EXPECT_EQ("RE 00901 COSY:DUMP -3", controller.Ask(commands, "COSY:DUMP -3"));

    // The valve opens single ports in service mode only, which the event controller switches.
    controller.ExpectAnswers(commands, {
                                           {"ACT:PORTS?", "RA 00000 ACT:PORTS 0,0,0,0,0,0,0,0,0,0,0,1,0"},
                                           {"SRV?", "RA 00000 SRV 0"},
                                           {"OPEN 3", "RE 27042 OPEN 3"},
                                           {"ACT:PORTS?", "RA 00000 ACT:PORTS 0,0,0,0,0,0,0,0,0,0,0,1,0"},
                                           {"SRV 1", "RA 00000 SRV 1"},
                                           {"SRV?", "RA 00000 SRV 1"},
                                           {"FLUSH 1", "RE 27037 FLUSH 1"},
                                           {"OPEN 14", "RE 00502 OPEN 14"},
                                           {"OPEN 3", "RA 00000 OPEN 3"},
                                           {"ACT:PORTS?", "RA 00000 ACT:PORTS 0,0,1,0,0,0,0,0,0,0,0,1,0"},
                                           {"CLOSE 12", "RA 00000 CLOSE 12"},
                                           {"ACT:PORTS?", "RA 00000 ACT:PORTS 0,0,1,0,0,0,0,0,0,0,0,0,0"},
                                           {"SRV 0", "RA 00000 SRV 0"},
                                           {"SRV?", "RA 00000 SRV 0"},
                                           {"ACT:PORTS?", "RA 00000 ACT:PORTS 0,0,0,0,0,0,0,0,0,0,0,1,0"},
                                           {"CLOSE 3", "RE 27042 CLOSE 3"},
                                       });

    // A flush runs in the simulated firmware for the flush time, or until it is switched off; service mode
    // is refused meanwhile.
    const std::string flushing = "RA 00000 ACT:PORTS 0,0,0,0,0,0,0,0,0,0,0,1,1";
    const std::string wasteOpen = "RA 00000 ACT:PORTS 0,0,0,0,0,0,0,0,0,0,0,1,0";
    controller.ExpectAnswers(commands, {
                                           {"FLUSH:TIME?", "RA 00000 FLUSH:TIME 3"},
                                           {"FLUSH:TIME 61", "RE 00502 FLUSH:TIME 61"},
                                           {"FLUSH:TIME 60", "RA 00000 FLUSH:TIME 60"},
                                           {"ACT:FLUSH?", "RA 00000 ACT:FLUSH 0"},
                                           {"FLUSH 1", "RA 00000 FLUSH 1"},
                                       });
    EXPECT_EQ(flushing, AskUntil(controller, program, commands, "ACT:PORTS?", flushing, 10000));
    const std::string left = controller.Ask(commands, "ACT:FLUSH?");
    ASSERT_EQ(0u, left.rfind("RA 00000 ACT:FLUSH ", 0)) << left;
    const int seconds = std::stoi(left.substr(19));
    EXPECT_TRUE(seconds > 50 && seconds <= 60) << left;
    controller.ExpectAnswers(commands, {
                                           {"SRV 1", "RE 27048 SRV 1"},
                                           {"FLUSH 0", "RA 00000 FLUSH 0"},
                                       });
    EXPECT_EQ(wasteOpen, AskUntil(controller, program, commands, "ACT:PORTS?", wasteOpen, 10000));
    controller.ExpectAnswers(commands, {
                                           {"ACT:FLUSH?", "RA 00000 ACT:FLUSH 0"},
                                           {"FLUSH:TIME 1", "RA 00000 FLUSH:TIME 1"},
                                           {"FLUSH 1", "RA 00000 FLUSH 1"},
                                       });
    EXPECT_EQ(flushing, AskUntil(controller, program, commands, "ACT:PORTS?", flushing, 10000));
    // Done after ten ticks of the firmware.
    EXPECT_EQ(wasteOpen, AskUntil(controller, program, commands, "ACT:PORTS?", wasteOpen, 10000));
    controller.ExpectAnswers(commands, {
                                           {"SRV 1", "RA 00000 SRV 1"},
                                           {"SRV 0", "RA 00000 SRV 0"},
                                       });

    // A purge opens the ports of its range one after another for the purge time each, then the waste; it
    // is refused in service mode, and service mode is refused while it runs.
    controller.ExpectAnswers(commands, {
                                           {"PURGE:PORTS?", "RA 00000 PURGE:PORTS 1,11"},
                                           {"PURGE:PORTS 5,3", "RE 00502 PURGE:PORTS 5,3"},
                                           {"PURGE:PORTS?", "RA 00000 PURGE:PORTS 1,11"},
                                           {"PURGE:PORTS 3,4", "RA 00000 PURGE:PORTS 3,4"},
                                           {"PURGE:TIME?", "RA 00000 PURGE:TIME 10"},
                                           {"ACT:PURGE?", "RA 00000 ACT:PURGE 0"},
                                           {"SRV 1", "RA 00000 SRV 1"},
                                           {"PURGE 1", "RE 27027 PURGE 1"},
                                           {"SRV 0", "RA 00000 SRV 0"},
                                           {"PURGE 1", "RA 00000 PURGE 1"},
                                       });
    const std::string leftToPurge = controller.Ask(commands, "ACT:PURGE?");
    ASSERT_EQ(0u, leftToPurge.rfind("RA 00000 ACT:PURGE ", 0)) << leftToPurge;
    const int purgeSeconds = std::stoi(leftToPurge.substr(19));
    EXPECT_TRUE(purgeSeconds > 15 && purgeSeconds <= 20) << leftToPurge;
    const std::string port3 = "RA 00000 ACT:PORTS 0,0,1,0,0,0,0,0,0,0,0,0,";
    EXPECT_EQ(0u, AskUntil(controller, program, commands, "ACT:PORTS?", port3, 10000).rfind(port3, 0));
    EXPECT_EQ("RE 27047 SRV 1", controller.Ask(commands, "SRV 1"));
    controller.ExpectAnswers(commands, {
                                           {"PURGE 0", "RA 00000 PURGE 0"},
                                       });
    EXPECT_EQ(wasteOpen, AskUntil(controller, program, commands, "ACT:PORTS?", wasteOpen, 10000));
    EXPECT_EQ("RA 00000 ACT:PURGE 0", AskUntil(controller, program, commands, "ACT:PURGE?", "RA 00000 ACT:PURGE 0", 10000));
    controller.ExpectAnswers(commands, {
                                           {"PURGE:TIME 1", "RA 00000 PURGE:TIME 1"},
                                           {"PURGE 1", "RA 00000 PURGE 1"},
                                       });
    // Ports 3 and 4 for a second each, then the waste: done.
    const std::string port4 = "RA 00000 ACT:PORTS 0,0,0,1,0,0,0,0,0,0,0,0,";
    EXPECT_EQ(0u, AskUntil(controller, program, commands, "ACT:PORTS?", port4, 10000).rfind(port4, 0));
    EXPECT_EQ("RA 00000 ACT:PURGE 0", AskUntil(controller, program, commands, "ACT:PURGE?", "RA 00000 ACT:PURGE 0", 10000));
    EXPECT_EQ("RA 00000 SRV 1", AskUntil(controller, program, commands, "SRV 1", "RA 00000 SRV 1", 10000));
    EXPECT_EQ("RA 00000 SRV 0", controller.Ask(commands, "SRV 0"));

    // The ports' volumes are parameters, all 0 at first.
    controller.ExpectAnswers(commands, {
                                           {"VOL?", "RA 00000 VOL 0,0,0,0,0,0,0,0,0,0,0"},
                                           {"VOL3 250", "RA 00000 VOL3 250"},
                                           {"VOL3?", "RA 00000 VOL3 250"},
                                           {"VOL12 1", "RE 00503 VOL12 1"},
                                           {"VOL?", "RA 00000 VOL 0,0,250,0,0,0,0,0,0,0,0"},
                                       });

    // The delay sensor answers its smoothed value.
    EXPECT_EQ(0u, controller.Ask(commands, "ACT:FDS?").rfind("RA 00000 ACT:FDS ", 0)) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
}  // namespace

// The box's hardware side can purge but not rinse: a rinse by command of its fraction collection is a
// purge of the box, the program busy until the box reports the purge done; an abort ends a running purge.
TEST(PelkoHostFractionBoxTest, ARinseOfTheBoxsFractionCollectionIsAPurgeThatAnAbortEnds)
{
    RunningSlaveHost started("PelkoHostFractionBoxRinse", 86, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
    controller.ExpectAnswers(commands, {
                                           // Ports 3 and 4 for a second each.
                                           {"PURGE:PORTS 3,4", "RA 00000 PURGE:PORTS 3,4"},
                                           {"PURGE:TIME 1", "RA 00000 PURGE:TIME 1"},
                                           {"FRACCOL:RINSE 2", "RE 00502 FRACCOL:RINSE 2"},
                                           {"FRACCOL:RINSE 1", "RA 00000 FRACCOL:RINSE 1"},
                                       });
    const std::string idle = "RA 00000 ACT:PURGE 0";
    std::string left;
    // The purge's seconds left, once the box has begun it.
    ASSERT_TRUE(WaitUntil([&] { return (left = controller.Ask(commands, "ACT:PURGE?")) != idle; })) << left;
    EXPECT_EQ("RE 00101 FRACCOL:RINSE 1", controller.Ask(commands, "FRACCOL:RINSE 1"));
    // The box ends its purge and reports it: the program is free for the next one.
    EXPECT_EQ("RA 00000 FRACCOL:RINSE 1", AskUntil(controller, program, commands, "FRACCOL:RINSE 1",
                                                   "RA 00000 FRACCOL:RINSE 1", 10000));
    ASSERT_TRUE(WaitUntil([&] { return (left = controller.Ask(commands, "ACT:PURGE?")) != idle; })) << left;
    EXPECT_EQ("RA 00000 FRACCOL:RINSE:ABORT", controller.Ask(commands, "FRACCOL:RINSE:ABORT"));
    EXPECT_EQ(idle, AskUntil(controller, program, commands, "ACT:PURGE?", idle, 10000));
    EXPECT_EQ("RA 00000 FRACCOL:RINSE 1", AskUntil(controller, program, commands, "FRACCOL:RINSE 1",
                                                   "RA 00000 FRACCOL:RINSE 1", 10000));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
}

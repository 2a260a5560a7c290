#include "RunningHost.h"
#include "RunningHub.h"
#include "RunningSlaveHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

// A controller's units on a hosted core that is taken down: the core closes them as it goes, so that a
// later command on one of them is answered with the event WRONG_SOCKET, and the controller's units on
// the other cores answer on. Once the core is started again and takes commands, the same connection
// opens a unit on it again at once, not only when the bus has dropped the core's old node.
namespace
{
// The cluster valve of the remote-interface connector, hosted by a debug program: the shell starts and
// stops its core.
constexpr char SLAVE_TYPE[] = "P5101K";
constexpr unsigned ADDRESS = 149;
const std::string STATUS = "~DCV:STAT?";
const std::string STATUS_ANSWER = "RA 00000 ~DCV:STAT 80,0";
const std::string CONFIG_CHANGE("\x0F\x00\x05", 3);
constexpr uint8_t EVENT_GRANTS = 8;

// The event WRONG_SOCKET of a unit with the data on the socket: the event's code and number, then the
// unit as it stood on the wire (its length, its socket, its data).
std::string WrongSocketEvent(uint16_t socket, const std::string& data)
{
    const size_t length = data.size() + 4;
    return std::string("\x0F\x00\x03", 3) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) +
           static_cast<char>(socket >> 8) + static_cast<char>(socket & 0xFF) + data;
}

TEST(PelkoHostTakenDownUnitTest, AUnitOfACoreTakenDownIsAnsweredWithWrongSocketAndTheCoreStartedAgainOpensAtOnce)
{
    const std::string pipe = "HostTakenDownUnit-" + std::to_string(getpid());
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder root("PelkoHostTakenDownUnit");
    ASSERT_TRUE(ForceDebugRevision(root, ADDRESS, pipe));
    RunningHost host(root, ADDRESS, {"/PIPE", pipe});
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    const std::string startValve =
        std::string("call DQNSignalSlave(\"") + SLAVE_TYPE + "\", \"" + RunningHost::SERIAL + "\")";
    program.Type(startValve);
    ASSERT_TRUE(program.WaitForErrorText(HostedCoreStartedLine(SLAVE_TYPE, RunningHost::SERIAL)))
        << program.ErrorOutput();

    HostController controller(host);
    const uint16_t valve = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    const uint16_t module = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, valve) << program.ErrorOutput();
    ASSERT_NE(HostController::REFUSED, module) << program.ErrorOutput();
    controller.ExpectAnswers(valve, {{STATUS.c_str(), STATUS_ANSWER.c_str()}});

    // The controller's connection is on the first module core (block 4), which closes the unit when the
    // valve's core says so.
    program.Type("bshell 4");
    program.Type("ton");
    program.Type("set TavokCmdOpn stream");
    program.Type("set TavokCmdNet stream");
    ASSERT_TRUE(TraceSettingsInForce(program, "TavokCmdNet"));
    const size_t before = program.ErrorOutput().size();
    program.Type("call DQNSignalSlave()");
    ASSERT_TRUE(program.WaitForErrorTextAfter("TavokCmdOpn, REMOVED_CU, cid ", before)) << program.ErrorOutput();

    // Events wait for the controller's grants on the event socket; those of the module list's changes
    // (CONFIG_CHANGE) come as well.
    controller.Send(TavokGrant(controller.EventSocket(), EVENT_GRANTS));
    controller.SendUnit(valve, STATUS);
    std::string event = controller.AnswerOn(controller.EventSocket());
    while (event == CONFIG_CHANGE)
        event = controller.AnswerOn(controller.EventSocket());
    EXPECT_EQ(WrongSocketEvent(valve, STATUS), event) << program.ErrorOutput().substr(before);
    // The controller's unit on the other module core answers on.
    EXPECT_EQ(0u, controller.Ask(module, "~RDY?").rfind("RA 00000 ~rdy \"", 0));

    // The core started again is known to the connection's core as soon as its module list has learnt it
    // from the bus: the open is retried within the tests' wait bound (WAIT_UNTIL_BOUND_MS, 20 s). The new
    // unit may get the closed one's socket number; it takes one unit before its first grant.
    const size_t restart = program.ErrorOutput().size();
    program.Type(startValve);
    ASSERT_TRUE(program.WaitForErrorTextAfter(HostedCoreStartedLine(SLAVE_TYPE, RunningHost::SERIAL), restart))
        << program.ErrorOutput().substr(restart);
    const uint16_t again = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, again) << program.ErrorOutput().substr(restart);
    EXPECT_EQ(0u, controller.Ask(again, "IDN?").rfind("RA 00000 IDN ", 0)) << program.ErrorOutput().substr(restart);

    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC"));
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
    StopHub(hub);
}
}  // namespace

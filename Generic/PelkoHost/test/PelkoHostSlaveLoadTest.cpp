#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// A slave on the command line is hosted in a core of its own beside the module's cores, on the bus of
// the test's own hub. A controller on port 9100 opens that core's "LD" unit and streams a firmware image:
// the core's slave updater erases and writes the simulated slave through the core's proxy.
namespace
{
// The block of the hosted core: after main, registry, static core and the module's two dynamic cores.
constexpr int SLAVE_CORE_BLOCK = 6;
constexpr char SLAVE_TYPE[] = "P5107K-R";

// The lines of text that begin with prefix, in order.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

TEST(PelkoHostSlaveLoadTest, AnImageStreamedToTheHostedSlaveCoresLoadUnitIsErasedAndWrittenOnTheSlave)
{
    RunningSlaveHost started("PelkoHostSlaveLoad", 212, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    program.Type("bshell " + std::to_string(SLAVE_CORE_BLOCK));
    program.Type("ton");
    program.Type("set CanSlaveUpdater stream");
    ASSERT_TRUE(TraceSettingsInForce(program, "CanSlaveUpdater")) << program.ErrorOutput();
    const size_t tracedFrom = program.ErrorOutput().size();

    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, commands);
    // No output buffers, ten input buffers of 1024 bytes.
    static constexpr char LOAD_BUFFERS[] = "\x00\x00\x00\x0A\x04\x00";
    const uint16_t load = controller.Open(SLAVE_TYPE, "LD", LOAD_BUFFERS);
    ASSERT_NE(HostController::REFUSED, load);
    // The bus device's boot link belongs to the module, not to a hosted slave.
    EXPECT_EQ("RE 00506 LOAD:BXFR", controller.Ask(commands, "LOAD:BXFR"));

    // The main firmware of the slave (its resident firmware runs): 0x408 bytes from 0x3FC touch three
    // sectors; the payload comes in two pieces, neither ending on a group of 8 bytes.
    std::string payload;
    for (int i = 0; i < 0x408; ++i)
        payload += static_cast<char>(i);
    const std::string image =
        "#MAIN,TYPE=P5107K,START=3FC,LEN=408,REV=B.02.00,BLDN=0042,ERASE,WRITE,SIGNATURE#" + payload + "#END#";
    for (const size_t at : {size_t{0}, size_t{1003}})
    {
        controller.Send(TavokUnit(load, image.substr(at, 1003)));
        ASSERT_TRUE(controller.WaitFor(TavokGrant(load))) << at << program.ErrorOutput();
    }
    // The hosted core is another node of the command protocol: the program grants the controller its next
    // piece once the bus has carried the last one across, and passes the next one on only when the hosted
    // core's "LD" unit has confirmed the last, after its updater parsed it. So the last grant does not
    // mean the last piece is parsed; with a millisecond for each write on the slave, the image's end, its
    // trailer, comes later.
    ASSERT_TRUE(program.WaitForErrorText("CanSlaveUpdater: was trailer")) << program.ErrorOutput();
    EXPECT_EQ("RA 00000 LOAD:STAT 0,0", controller.Ask(commands, "LOAD:STAT?"));
    // The updater's way through the image: the reset of the new connection, the header's checks, three
    // sectors erased, 8-byte writes, the first piece's last 3 bytes held back until the second piece
    // completes their group, the end of the signed payload, the trailer.
    const std::vector<std::string> traced = {
        "new state 0, error 0",
        "header/trailer",
        "#MAIN,TYPE=P5107K,START=3FC,LEN=408,REV=B.02.00,BLDN=0042,ERASE,WRITE,SIGNATURE#",
        "is main",
        "no target info, ok",
        "fw type P5107K",
        "hw type P5107K",
        "type match",
        "start address 3FC",
        "length 408",
        "revision B.02.00",
        "build number 0042",
        "signature access",
        "found ERASE",
        "found WRITE",
        "new state 1, error 0",
        "erasing 3 sector(s)",
        "new state 2, error 0",
        "store and wait, 3",
        "write stored",
        "new state 0, error 0",
        "undef",
        "header/trailer",
        "was trailer",
    };
    std::vector<std::string> expected;
    for (const std::string& line : traced)
        expected.push_back("CanSlaveUpdater: " + line);
    EXPECT_EQ(expected, LinesStartingWith(program.ErrorOutput().substr(tracedFrom), "CanSlaveUpdater: "))
        << program.ErrorOutput().substr(tracedFrom);
    // Every write was answered: the slave's main firmware is present with the image's version.
    program.Type("call DumpVersionInfo()");
    EXPECT_TRUE(program.WaitForErrorText("arev : B.02.00\nabln : 0042\n")) << program.ErrorOutput().substr(tracedFrom);
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC"));
    StopHub(started.hub);
}
}  // namespace

/*
 * Checks the texts of the device's dump commands by calling them through a trace block, as a shell
 * user would. The device is first reset and dumped while unallocated, then a client takes two
 * allocations and the dumps are read again. The order matters: the client's handles and id appear
 * only after its jobs have run.
 */
#include "ConcurrentTransportHost.h"

#include "TraceServer.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(ConcurrentTransportShellTest, TheDumpsShowTheAllocationTheClientsAndTheTransportState)
{
    ConcurrentTransportHost& host = ConcurrentTransportHost::instance();
    ConcurrentTransportHost::ResetDevice();
    ConcurrentTransportClient client(host.block.id());
    TraceServerFixture server;
    TraceTestBlock block("ConcurrentTransportShell");
    // Runs the command anew on each call and looks for the text within a single returned entry. An
    // entry may hold several lines, so an expected text with line breaks must lie in one entry.
    auto shows = [&](const char* command, const std::string& text) {
        const std::vector<std::string> lines = block.Command(command);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(shows("call DevCT_StateAlloc()",
                      "DeviceConcurrentTransport: Allocation-state:\n Client=<NotAllocated>, Allocation handles=[  ]"));

    // The same client allocates twice; the second grant adds a handle and does not replace the
    // first.
    const int32_t first = client.Run(new ConcurrTrnspAct_Allocate(1, 0, false, -1, -1)).issuedHandle;
    const int32_t second = client.Run(new ConcurrTrnspAct_Allocate(1, 0, false, -1, -1)).issuedHandle;
    const std::string id = "C" + std::to_string(client.pid);
    // A separator follows each handle, the last one too: handles 1001 and 1002 would print as "[
    // 1001, 1002,  ]", and an empty list as "[  ]".
    EXPECT_TRUE(shows("call DevCT_StateAlloc()", " Client=" + id + ", Allocation handles=[ " + std::to_string(first) +
                                                     ", " + std::to_string(second) + ",  ]"));
    EXPECT_TRUE(shows("call DevCT_StateClients()", "DeviceConcurrentTransport: Client-config:\n Client PID=" +
                                                       std::to_string(client.pid) + ", Client ID=" + id +
                                                       ", ECGroup=6\n"));
    // Without a bed configuration the functions have no location (every field 0x80000000); the robot park is
    // not shown.
    const std::string positions = "DeviceConcurrentTransport: Functional-positions state:\n"
                                  " Home                =(PosState=0, Name='Home', TRURC=(T=-2147483648,R=-2147483648,U=-2147483648,R=-2147483648,C=-2147483648), Tool=1)\n"
                                  " Waste               =(PosState=2, Name='Waste', TRURC=(T=-2147483648,R=-2147483648,U=-2147483648,R=-2147483648,C=-2147483648), Tool=0)\n";
    // Searched as one piece, so Home and Waste must follow the heading directly. The number
    // -2147483648 is 0x80000000 printed as a signed value.
    EXPECT_TRUE(shows("call DevCT_StatePositions()", positions));
    EXPECT_TRUE(shows("call DevCT_StatePositions()", " FC-Valve-Maintenance=(PosState=11, Name='FCValveMaintenance_Left', "
                                                     "TRURC=(T=-2147483648,R=-2147483648,U=-2147483648,R=-2147483648,C=-2147483648), Tool=2)\n"));
    // An empty answer would also pass here; the two matches above show that the dump does print.
    EXPECT_FALSE(shows("call DevCT_StatePositions()", "RobotPark"));
    EXPECT_TRUE(shows("call DevCT_StateTransport()",
                      "DeviceConcurrentTransport: Transport-state:\n Position target= (PosState=-1, Name='Unknown'"));
    EXPECT_TRUE(shows("call DevCT_StateTransport()", " FCValve: Valve to collect=0\n Machine Pos: Nom=0,0,0\n"
                                                     " Machine Pos: Act=0,0,0"));
    // The host is shared through instance(), so the two allocations are cleared rather than left
    // for the next test.
    ConcurrentTransportHost::ResetDevice();
}

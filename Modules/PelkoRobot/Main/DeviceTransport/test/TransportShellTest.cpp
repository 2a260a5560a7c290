/*
 * Drives the transport's shell commands through a trace server and checks both the printed answers
 * and the device behind them. The rows run in order against one device, so a query sees what the
 * row before it set. Afterwards the parameters are copied from the device, the two dump commands
 * are read, and the changed settings are put back. The device is shared with the other tests of
 * the process, which is why that last step matters.
 */
#include "DeviceTransport.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "TransportDeviceHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
TEST(TransportShellTest, TheCommandsAnswerAndChangeTheDeviceOnItsHost)
{
    TransportDeviceHost::instance();
    // These flags and the operating mark come back in the state text below, as
    // REFERENCED_ALL,RANGE_BED and operating.
    TransportDeviceHost::ResetDevice(0x103, 1);
    TraceServerFixture server;
    TraceTestBlock block("TransportShell");
    const std::string DONE = "Successfully executed 'DeviceTransportDefaultConfigSet(int id, Float val)'";
    const std::string REFUSED = "Parameter error when executing 'DeviceTransportDefaultConfigSet(int id, Float val)'";
    // Out-of-range input is treated in two ways. The parameter command refuses it and keeps the
    // old value, as with 40 for id 2. The clearance commands clamp it to 50000 either way, so
    // 60000 becomes 50000 and -70000.5 becomes -50000. The switch turns a nonzero argument such as
    // 3 into 1. A call without an argument only reads.
    const struct
    {
        const char* command;
        std::vector<std::string> texts;
    } cases[] = {
        {"call DeviceTransportDefaultConfigSet(2, 40)", {"ERROR: set val 40 out of range! [ ", REFUSED}},
        {"call DeviceTransportDefaultConfigSet(0, 1000)", {"'=        1000 [         1000...      100000 ]", DONE}},
        {"call DeviceTransportDefaultConfigSet(8, 1)", {"ERROR: param with ID 8 not found, (Range 0...7)", REFUSED}},
        {"call DeviceTransportDefaultConfigSet(1)", {REFUSED}},
        {"call DeviceTransport_StaticClearanceLo(60000)", {"set Debug_StaticClearance_LowerBound=50000"}},
        {"call DeviceTransport_StaticClearanceLo()", {"get Debug_StaticClearance_LowerBound=50000"}},
        {"call DeviceTransport_StaticClearanceUp(-70000.5)", {"set Debug_StaticClearance_UpperBound=-50000"}},
        {"call DeviceTransport_StaticClearanceUp(12.5)", {"set Debug_StaticClearance_UpperBound=12.5"}},
        {"call DeviceTransport_DisableSegRedPhase(3)", {"set Debug_DisableSegmentReductionPhase=1"}},
        {"call DeviceTransport_DisableSegRedPhase()", {"get Debug_DisableSegmentReductionPhase=1"}},
        {"call DeviceTransport_DisableSegRedPhase(0)", {"set Debug_DisableSegmentReductionPhase=0"}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.command);
        const std::vector<std::string> lines = block.Command(each.command);
        // Each text may stand in any line of the answer, so other trace output and the order of
        // the lines do not matter.
        for (const std::string& text : each.texts)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(text) != std::string::npos; }))
                << text << "\n" << testing::PrintToString(lines);
    }
    TransportDefaultParams params;
    TransportDeviceHost::OnDevice([&](DeviceTransport& device) { params = device.copyDefaultParams(); });
    // The default is 15000, so 1000 can only come from the accepted command; 500 below is still
    // the default.
    EXPECT_EQ(1000.0, params.PathDynamicYClearance) << "the accepted value is kept";
    EXPECT_EQ(500.0, params.YDropZoneSize) << "the refused value changed nothing";

    const std::vector<std::string> dump = block.Command("call DeviceTransportDefaultConfigDump()");
    EXPECT_TRUE(std::any_of(dump.begin(), dump.end(), [](const std::string& line) {
        return line.find("DeviceTransport: Transport default params:\n") != std::string::npos;
    })) << testing::PrintToString(dump);
    const std::vector<std::string> state = block.Command("call DeviceTransport_State()");
    EXPECT_TRUE(std::any_of(state.begin(), state.end(), [](const std::string& line) {
        // The pattern runs over several line ends, so it matches only if the whole state text
        // arrives as one trace entry.
        return line.find(" InitStateFlags: REFERENCED_ALL,RANGE_BED,\n OperatingState: operating\n Z-axis detected: 0\n") !=
               std::string::npos;
    })) << testing::PrintToString(state);
    // The segment switch is not reset here because the last row of the table has already set it to
    // 0.
    TransportDeviceHost::OnDevice([](DeviceTransport& device) {
        device.storeDefaultParams(TransportDefaultParams());
        device.Debug_StaticClearance_LowerBound = 0.0;
        device.Debug_StaticClearance_UpperBound = 0.0;
    });
}
}  // namespace

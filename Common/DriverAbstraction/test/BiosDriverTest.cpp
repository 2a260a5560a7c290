/*
 * Checks the drivers that call the bios directly, mainly by the trace lines they leave. A table
 * runs the operations on a fresh driver in the test block, then compares the result and the
 * collected lines; further tests cover the opened mark, null tag lists, silent tracing, register
 * access and the operation names. Lines empties the collection when it is called, so a case sees
 * just the lines written since the previous check.
 */
#include "BiosDriver.h"
#include "BiosRegisterDriver.h"
#include "DriverTestBlock.h"
#include "Peripheral.h"
#include "TagList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using BiosDriverTest = DriverTestBlock;

struct BiosCase
{
    // Returns the driver's result, or for transfers 1 only if the length also stayed unchanged.
    std::function<int32_t(DriverBase&, TagList&)> call;
    // The exact lines expected, in order; transfers expect none.
    std::vector<std::string> lines;
};
}  // namespace

TEST_F(BiosDriverTest, EveryOperationTracesItsBiosCallAndSucceedsAlsoOnUnitsNeverOpened)
{
    TraceOn("DriverBaseTrace");
    // Numbers are traced in unsigned decimal: the open word 0x6000 appears as 24576, and unit
    // 4000000000, too large for a signed 32-bit number, keeps its value.
    const std::vector<BiosCase> cases = {
        {[](DriverBase& d, TagList&) { return d.DriverInit(); },
         {"biosOpen(RS232) returned 1", "biosCall(RS232, OP_INIT) returned 1"}},
        {[](DriverBase& d, TagList&) { return d.DeviceClass(true); }, {"biosCall(RS232, OP_DEVCLASS) returned 1"}},
        {[](DriverBase& d, TagList& t) { return d.DeviceInfo(&t, false); },
         {"biosCall(RS232, OP_DEVINFO, ...) returned 1"}},
        {[](DriverBase& d, TagList& t) { return d.UnitInfo(4, &t, true); },
         {"biosCall(RS232, OP_UNITINFO, 4, ...) returned 1"}},
        {[](DriverBase& d, TagList&) { return d.OpenUnit(2, 0x6000, nullptr, 0, true); },
         {"biosCall(RS232, OP_OPEN, 2, 24576, ..., ..., ...) returned 1"}},
        {[](DriverBase& d, TagList&) { return d.StartUnit(4000000000u, true); },
         {"biosCall(RS232, OP_START, 4000000000) returned 1"}},
        {[](DriverBase& d, TagList&) { return d.StopUnit(7, true); }, {"biosCall(RS232, OP_STOP, 7) returned 1"}},
        {[](DriverBase& d, TagList& t) { return d.GetConfig(1, &t, true); },
         {"biosCall(RS232, OP_GETCONF, 1, ...) returned 1"}},
        {[](DriverBase& d, TagList& t) { return d.SetConfig(0, &t, true); },
         {"biosCall(RS232, OP_SETCONF, 0, ...) returned 1"}},
        {[](DriverBase& d, TagList&) {
             // A length that is still 5 after the call means the whole transfer was reported as
             // done.
             uint32_t length = 5;
             char buffer[5] = {};
             return d.Write(0, 0, buffer, &length, true) == 1 && length == 5 ? 1 : -1;
         },
         {}},
        {[](DriverBase& d, TagList&) {
             // The null buffer and the false wait flag make no difference here: the driver answers
             // 1 directly and leaves the length at 5.
             uint32_t length = 5;
             return d.Read(3, 0, nullptr, &length, false) == 1 && length == 5 ? 1 : -1;
         },
         {}},
        {[](DriverBase& d, TagList&) { return d.Write(3, 0, nullptr, nullptr, true); }, {}},
        {[](DriverBase& d, TagList&) { return d.SimulateInterrupt(9, true); },
         {"biosCall(RS232, OP_SIMINT, 9) returned 1"}},
    };
    for (size_t index = 0; index < cases.size(); ++index)
    {
        int32_t result = 0;
        InBlock([&] {
            // A new driver per case means that no earlier case has initialised it or opened a
            // unit.
            BiosDriver driver("RS232", 0);
            TagList tags(7, 70);
            tags.set(3, 30);
            result = cases[index].call(driver, tags);
            // The items went to the bios and came back unchanged.
            uint32_t value = 0;
            EXPECT_TRUE(tags.get(3, value) && value == 30) << index;
            EXPECT_TRUE(tags.get(7, value) && value == 70) << index;
            // The flat array exists just during a bios call; cases that do not use the tags never
            // build one.
            EXPECT_EQ(nullptr, tags.getArray()) << index;
        });
        EXPECT_EQ(1, result) << index;
        EXPECT_EQ(cases[index].lines, Lines()) << index;
    }
}

TEST_F(BiosDriverTest, InitMarksTheDriverOpenedAndTagOperationsTakeNoList)
{
    BiosDriver driver("INTCTL", 0);
    EXPECT_STREQ("INTCTL", driver.getName());
    EXPECT_EQ(0u, driver.getParameter());
    EXPECT_EQ(0u, driver.getOpened());
    EXPECT_EQ(1, driver.DriverInit());
    EXPECT_EQ(1u, driver.getOpened());
    // The four tag operations accept a null list and still reach the bios.
    EXPECT_EQ(1, driver.DeviceInfo(nullptr, true));
    EXPECT_EQ(1, driver.UnitInfo(0, nullptr, true));
    EXPECT_EQ(1, driver.GetConfig(0, nullptr, true));
    EXPECT_EQ(1, driver.SetConfig(0, nullptr, true));
}

// The same calls write lines once the scope is on, as the table test shows; here TraceOn is not
// called, so nothing may arrive.
TEST_F(BiosDriverTest, NoLinesWhileTheScopeIsOff)
{
    InBlock([] {
        BiosDriver driver("RS232", 0);
        driver.DriverInit();
        driver.StartUnit(0, true);
    });
    EXPECT_EQ(std::vector<std::string>{}, Lines());
}

TEST(BiosRegisterDriver, RegisterOperationsSucceedWithoutEffect)
{
    BiosRegisterDriver driver("FPGA", 0);
    // Both access widths are tried with setting bit 0x20 and then clearing it through the inverted
    // mask.
    for (uint32_t width : {2u, 4u})
    {
        EXPECT_EQ(1, driver.OrRegister(0x40020090, 0x20, width));
        EXPECT_EQ(1, driver.AndRegister(0x40020090, ~0x20u, width));
    }
}

TEST(DriverBase, OperationNamesFollowTheBiosCodes)
{
    const std::vector<std::string> names = {"OP_INIT", "OP_DEVCLASS", "OP_DEVINFO", "OP_UNITINFO",
                                            "OP_OPEN", "OP_START",    "OP_STOP",    "OP_GETCONF",
                                            "OP_SETCONF", "OP_WRITE", "OP_READ",    "OP_SIMINT"};
    // The position in the list is the operation code, so a new operation needs its name added
    // here, or the loop reads past the end.
    for (uint32_t code = 0; code < DriverBase::OPERATION_COUNT; ++code)
        EXPECT_EQ(names[code], DriverBase::operationName(code));
    // Codes run from 0 to 11, so 12 is the first without a name.
    EXPECT_STREQ("OP_?", DriverBase::operationName(12));
}

TEST(DriverBase, ANullNameIsTheEmptyName)
{
    // The name becomes empty text, so it can still be read and the driver initialised.
    BiosDriver driver(nullptr, 0);
    EXPECT_STREQ("", driver.getName());
    EXPECT_EQ(1, driver.DriverInit());
}

#include "BiosDriver.h"
#include "DriverTestBlock.h"
#include "Peripheral.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using PeripheralTest = DriverTestBlock;

// A unit user that takes received frames itself and leaves the other events to the defaults.
class FrameReceiver : public Peripheral
{
public:
    using Peripheral::Peripheral;
    int32_t HandleRX(uintptr_t data, uint32_t count, uint32_t status) override
    {
        lastData = data;
        lastCount = count;
        lastStatus = status;
        return 1;
    }
    uintptr_t lastData = 0;
    uint32_t lastCount = 0;
    uint32_t lastStatus = 0;
};
}  // namespace

TEST_F(PeripheralTest, DefaultHandlersTraceTheirUnitAndAnswerZero)
{
    TraceOn("PeripheralTrace");
    std::vector<int32_t> results;
    InBlock([&] {
        BiosDriver driver("RS232", 0);
        Peripheral unit(&driver, 12);
        EXPECT_EQ(&driver, unit.getDriver());
        EXPECT_EQ(12u, unit.getUnit());
        results = {unit.Alloc(1), unit.Free(2), unit.HandleEX(100), unit.HandleRX(0, 0, 0), unit.HandleTX(0, 5, 0)};
    });
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 0}), results);
    EXPECT_EQ((std::vector<std::string>{"Peripheral unit 12 Alloc", "Peripheral unit 12 Free",
                                        "Peripheral unit 12 HandleEX", "Peripheral unit 12 HandleRX",
                                        "Peripheral unit 12 HandleTX"}),
              Lines());
}

TEST_F(PeripheralTest, AnOverriddenHandlerGetsTheEventAndTheOthersKeepTheirDefaults)
{
    TraceOn("PeripheralTrace");
    InBlock([&] {
        FrameReceiver unit(nullptr, 1);
        uint8_t frame[16] = {};
        Peripheral& asPeripheral = unit;
        EXPECT_EQ(1, asPeripheral.HandleRX(reinterpret_cast<uintptr_t>(frame), 8, 0));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(frame), unit.lastData);
        EXPECT_EQ(8u, unit.lastCount);
        EXPECT_EQ(0, asPeripheral.HandleTX(0, 0, 0));
    });
    EXPECT_EQ(std::vector<std::string>{"Peripheral unit 1 HandleTX"}, Lines());
}

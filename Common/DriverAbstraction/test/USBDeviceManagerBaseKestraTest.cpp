#include "DriverTestBlock.h"
#include "USBDeviceManagerBaseKestra.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using USBDeviceManagerBaseKestraTest = DriverTestBlock;

void UseEveryOperation(USBDeviceManagerInterface& manager)
{
    manager.DriveArrived(1, 2);
    manager.Poll();
    manager.DriveRemoved();
    EXPECT_FALSE(manager.HostedDeviceArrived("P5112K", "AB123"));
    EXPECT_FALSE(manager.HostedDeviceRemoved("P5112K", "AB123"));
    manager.AccessFailed();
}
}  // namespace

TEST_F(USBDeviceManagerBaseKestraTest, OnlyAFailedAccessIsTracedAndOnlyWhenLevel1IsOn)
{
    InBlock([] {
        std::unique_ptr<USBDeviceManagerInterface> manager = std::make_unique<USBDeviceManagerBaseKestra>();
        UseEveryOperation(*manager);
    });
    EXPECT_TRUE(Lines().empty());

    TraceOn("USBDeviceManagerBaseKestraTrace");
    InBlock([] {
        USBDeviceManagerBaseKestra manager;
        UseEveryOperation(manager);
    });
    EXPECT_EQ(std::vector<std::string>{"WARNING: USB Drive Access Error"}, Lines());
}

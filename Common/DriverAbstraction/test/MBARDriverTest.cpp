#include "MBARDriver.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(MBARDriver, OneInstanceForTheProgram)
{
    PanicRecorder panics;
    EXPECT_EQ(nullptr, MBARDriver::Instance());
    EXPECT_EQ(std::vector<std::string>{"MBARDriver: not yet created"}, panics.Texts());
    {
        MBARDriver first;
        EXPECT_STREQ("MGT_MBAR", first.getName());
        EXPECT_EQ(0u, first.getParameter());
        EXPECT_EQ(&first, MBARDriver::Instance());
        {
            MBARDriver second;
            EXPECT_EQ(&first, MBARDriver::Instance());
        }
        // The refused second one leaves the instance in place when it goes.
        EXPECT_EQ(&first, MBARDriver::Instance());
        EXPECT_EQ(1, first.DriverInit());
        EXPECT_EQ(1u, first.getOpened());
        EXPECT_EQ(1, first.OrRegister(0x10, 1, 4));
    }
    EXPECT_EQ((std::vector<std::string>{"MBARDriver: not yet created", "MBARDriver: 2nd instance"}), panics.Texts());
    EXPECT_EQ(nullptr, MBARDriver::Instance());
    // A new one may be made once the first is gone.
    auto again = std::make_unique<MBARDriver>();
    EXPECT_EQ(again.get(), MBARDriver::Instance());
    EXPECT_EQ(3u, panics.Texts().size());
}

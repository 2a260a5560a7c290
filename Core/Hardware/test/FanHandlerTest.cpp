#include "FanHandler.h"
#include "HardwareTestSupport.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(FanHandlerTest, TheModuleHandlerIsSharedByTheStaticAndModuleCoresAndEachSlaveCoreHasItsOwn)
{
    PanicRecorder panics;
    TestCore staticCore("FanStatic", 2);
    TestCore moduleCore("FanModule", 4);
    TestCore firstSlave("FanSlave1", 6);
    TestCore secondSlave("FanSlave2", 6);
    FanHandler* module = nullptr;
    FanHandler* first = nullptr;
    FanHandler* second = nullptr;
    staticCore.Run([&] {
        FanHandler::create();
        module = FanHandler::instance();
    });
    firstSlave.Run([&] {
        FanHandler::create();
        first = FanHandler::instance();
    });
    secondSlave.Run([&] {
        FanHandler::create();
        second = FanHandler::instance();
    });
    ASSERT_NE(nullptr, module);
    EXPECT_TRUE(module->isMainCore());
    moduleCore.Run([&] { EXPECT_EQ(module, FanHandler::instance()); });
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isMainCore());
    EXPECT_NE(0, first->GetPid());
    EXPECT_TRUE(panics.Texts().empty());

    // A second module handler is refused; the first stays.
    moduleCore.Run([&] { FanHandler::create(); });
    EXPECT_EQ(std::vector<std::string>{"2nd instance"}, panics.Texts());
    moduleCore.Run([&] { EXPECT_EQ(module, FanHandler::instance()); });

    firstSlave.Run([] { FanHandler::destroy(); });
    secondSlave.Run([&] { EXPECT_EQ(second, FanHandler::instance()); });
    secondSlave.Run([] { FanHandler::destroy(); });
    moduleCore.Run([] { FanHandler::destroy(); });
    staticCore.Run([] {
        EXPECT_EQ(nullptr, FanHandler::instance());
        FanHandler::destroy();
    });
    EXPECT_EQ((std::vector<std::string>{"2nd instance", "no instance", "no instance"}), panics.Texts());
}

TEST(FanHandlerTest, OtherCoreTypesHaveNoFanHandler)
{
    PanicRecorder panics;
    for (const int32_t type : {3, 5, 7, 8})
    {
        TestCore core("FanOther" + std::to_string(type), type);
        core.Run([] {
            FanHandler::create();
            EXPECT_EQ(nullptr, FanHandler::instance());
            FanHandler::destroy();
        });
    }
    EXPECT_EQ(std::vector<std::string>(12, "unexpected block"), panics.Texts());
}
}  // namespace

#include "PIDRegistry.h"

#include "FloatPIDController.h"
#include "OSUtilBlock.h"
#include "PID.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "FunctionProcess.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A floating-point controller as its host supplies it: it notes the tokens it is given.
class TestController : public FloatPIDController
{
public:
    void command(TotabSignal& command) override
    {
        tokens.push_back(command.getToken());
        command.setAck(1);
    }
    std::vector<int32_t> tokens;
};

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("PIDRegistryTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
}

// "~PID?" for the name, handled in the calling block: reply code and acknowledgement.
std::pair<int32_t, int32_t> Ask(const std::string& name)
{
    TotabSignal command(PIDRegistry::TOKEN_QUERY);
    command.setArgList(std::make_unique<ParElemStr>(name.c_str(), ParElem::DIR_INOUT, false, 1, false));
    dispatchPIDCommand(command);
    return {command.getReplyCode(), command.getAck()};
}

class PIDRegistryTest : public ::testing::Test
{
protected:
    ~PIDRegistryTest() override
    {
        OSUtil::KillBlock(first);
        OSUtil::KillBlock(second);
    }
    PanicRecorder panics;
    const int32_t first = OSUtil::CreateBlock("PIDRegistryFirst", 0, "", true);
    const int32_t second = OSUtil::CreateBlock("PIDRegistrySecond", 0, "", true);
};

TEST_F(PIDRegistryTest, ANameIsFoundInTheBlockThatRegisteredItAloneUntilItIsRemoved)
{
    TestController controller;
    PID integer(1, 0, 0, -10, 10, 1);
    InBlock(first, [&] {
        registerPID("RTMP", &controller);
        registerPID("RINT", &integer);
        EXPECT_EQ(std::make_pair(0, 1), Ask("RTMP"));
        EXPECT_EQ(std::make_pair(0, 1), Ask("RINT"));
    });
    EXPECT_EQ(std::vector<int32_t>{PIDRegistry::TOKEN_QUERY}, controller.tokens);
    InBlock(second, [&] { EXPECT_EQ(std::make_pair(PIDRegistry::REPLY_UNKNOWN, 0), Ask("RTMP")); });
    InBlock(first, [&] {
        unRegisterPID("RTMP");
        unRegisterPID("RINT");
        EXPECT_EQ(std::make_pair(PIDRegistry::REPLY_UNKNOWN, 0), Ask("RTMP"));
    });
    EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
}

TEST_F(PIDRegistryTest, ATakenNameIsReportedAndTakenOverAndAnUnknownOneCannotBeRemoved)
{
    TestController older;
    TestController newer;
    InBlock(first, [&] {
        registerPID("RTMP", &older);
        registerPID("RTMP", &newer);
        (void)Ask("RTMP");
        unRegisterPID("RTMP");
        unRegisterPID("RTMP");
    });
    EXPECT_TRUE(older.tokens.empty());
    EXPECT_EQ(std::vector<int32_t>{PIDRegistry::TOKEN_QUERY}, newer.tokens);
    EXPECT_EQ((std::vector<std::string>{"PID name already exists", "unRegisterPID called for unknown PID"}), panics.Texts());
}
}  // namespace

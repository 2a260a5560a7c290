#include "YevFanDrive.h"

#include "YevFanStatus.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The fan with its triggers recorded instead of sent.
class RecordingFan : public YevFanDrive
{
public:
    explicit RecordingFan(std::shared_ptr<const YevFanStatus> status) : YevFanDrive(std::move(status), -1) {}
    std::vector<int32_t> triggers;

protected:
    void sendTrigger(int32_t trigger) override { triggers.push_back(trigger); }
};

// A fan error of the box fails fan 0 once (trigger 230), its end recovers it once (231); nothing is
// judged before the first status or with the detection off.
TEST(YevFanDriveTest, TheBoxsFanErrorFailsAndRecoversFanZeroOnce)
{
    auto status = std::make_shared<YevFanStatus>();
    RecordingFan fan(status);
    fan.poll();
    EXPECT_EQ(0, fan.getSpeed());
    const struct
    {
        uint8_t fanError;
        uint16_t speed;
        std::vector<int32_t> triggers;
    } polls[] = {
        {0, 1200, {}}, {1, 0, {230}}, {1, 0, {230}}, {0, 900, {230, 231}}, {0, 900, {230, 231}},
    };
    for (const auto& each : polls)
    {
        status->store({1, each.fanError, each.speed, 0});
        fan.poll();
        EXPECT_EQ(each.triggers, fan.triggers) << int(each.fanError) << ", " << each.speed;
        EXPECT_EQ(each.speed, fan.getSpeed());
        EXPECT_EQ(each.fanError != 0, fan.isMarkedFailed());
    }
    fan.setErrorDetection(false);
    status->store({1, 1, 0, 0});
    fan.poll();
    EXPECT_EQ((std::vector<int32_t>{230, 231}), fan.triggers);
}
}  // namespace

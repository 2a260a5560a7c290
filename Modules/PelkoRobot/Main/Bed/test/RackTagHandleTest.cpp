#include "DeviceBedControl.h"
#include "EventController.h"
#include "RackTagAnswers.h"
#include "OSUtilProcessInfo.h"
#include "RackTagHandle.h"
#include "StoreCell.h"
#include "TagEventSig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A rack tag of drawer 2's front position on the robot's core, fed by hand: the drawer comes in, the
// tag handler reports the tag, and the fake handler answers the four field reads as each case chooses.
namespace
{
constexpr int32_t HWPI = 3;
constexpr char TAG[] = "PTB_D2C1";

class RackTagHandleTest : public ::testing::Test
{
protected:
    RackTagHandleTest()
    {
        // The rack tags send their events to the robot's groups, here the core's own controller.
        cell.InHost([] {
            EventController::registerGroupSender(OSUtil::GetCurrentBlock(), 6);
            EventController::registerGroupMember(OSUtil::GetCurrentBlock(), 6);
        });
    }

    void Event(int32_t kind)
    {
        TagEventSig event(TAG);
        event.setEvent(kind);
        rack.handleTagEvent(event);
    }
    void Answer(const RackTagAnswers::Answer& answer) { rack.handleTagDataCmd(*answer); }
    // The four fields read as a rack of that serial number has them.
    void AnswerRack(const std::string& serial)
    {
        Answer(tags.Text("PN", "P5120-60025"));
        Answer(tags.Text("SN", serial));
        Answer(tags.Text("US", "user"));
        Answer(tags.Bytes("GD", {1, 2, 3}));
    }
    // The latched block's text after its index, tag name and change id.
    std::string Fields() const
    {
        const std::string text = rack.getLatchedBlock().toString();
        return text.substr(text.find(',', text.find(",S=") + 1) + 1);
    }

    StoreCell cell{{}, true};
    RackTagHandle rack{*DeviceBedControl::instance(), HWPI};
    RackTagAnswers tags{TAG};
};

// A first appearance reads PN, SN, US and GD; the block is latched once all four have answered, each
// failed field shown "[n/a]", and a tag whose every read failed is not present. A present tag's new
// block sends its drawer x 100 + container.
TEST_F(RackTagHandleTest, AFirstAppearanceLatchesTheFourFieldsOnceAllHaveAnswered)
{
    const struct
    {
        const char* name;
        std::vector<bool> ok;  // PN, SN, US, GD
        const char* fields;
    } cases[] = {
        {"all read", {true, true, true, true}, "PN='P5120-60025',SN='S7',US='user',GD=sz=3"},
        {"SN and GD failed", {true, false, true, false}, "PN='P5120-60025',SN='[n/a]',US='user',GD=[n/a]"},
        {"only GD read", {false, false, false, true}, "PN='[n/a]',SN='[n/a]',US='[n/a]',GD=sz=3"},
        {"nothing read", {false, false, false, false}, "[n/a]"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        cell.InHost([&] {
            rack.startTagDetection();
            Event(TagEventSig::EVENT_READ);
            const RackTagAnswers::Answer answers[] = {
                each.ok[0] ? tags.Text("PN", "P5120-60025") : tags.Failed("PN"),
                each.ok[1] ? tags.Text("SN", "S7") : tags.Failed("SN"),
                each.ok[2] ? tags.Text("US", "user") : tags.Failed("US"),
                each.ok[3] ? tags.Bytes("GD", {1, 2, 3}) : tags.Failed("GD"),
            };
            for (size_t field = 0; field < 3; ++field)
                Answer(answers[field]);
            EXPECT_FALSE(rack.isTagPresent()) << "latched before the fourth answer";
            Answer(answers[3]);
            EXPECT_EQ(std::string(each.fields), Fields());
            EXPECT_EQ(std::string(each.fields) != "[n/a]", rack.isTagPresent()) << "after the fourth answer";
            rack.clearDrawerPresent();
            EXPECT_FALSE(rack.isTagPresent());
        });
        const bool present = std::string(each.fields) != "[n/a]";
        EXPECT_EQ(present ? std::vector<std::string>{"V29701,201"} : std::vector<std::string>{}, cell.target->Take());
    }
}

// Only answers to a read requested count: those of a read the drawer left before, those after the
// read ended and those of an unknown field are ignored, and the next rack is read when it appears.
TEST_F(RackTagHandleTest, AnswersWhileNoReadIsRequestedAreIgnored)
{
    cell.InHost([&] {
        // Reported, then out before its answers came: they are left over.
        rack.startTagDetection();
        Event(TagEventSig::EVENT_READ);
        rack.clearDrawerPresent();
        AnswerRack("OLD");
        EXPECT_FALSE(rack.isTagPresent());

        // The drawer comes in again with another rack: answers before its tag is reported are ignored,
        // its first appearance is read; an unknown field does not count for one of the four.
        rack.startTagDetection();
        AnswerRack("EARLY");
        EXPECT_FALSE(rack.isTagPresent());
        Event(TagEventSig::EVENT_READ);
        Answer(tags.Text("XX", "unknown"));
        Answer(tags.Text("PN", "P5120-60025"));
        Answer(tags.Text("SN", "NEW"));
        Answer(tags.Text("US", "user"));
        EXPECT_FALSE(rack.isTagPresent());
        Answer(tags.Bytes("GD", {1, 2, 3}));
        EXPECT_EQ("PN='P5120-60025',SN='NEW',US='user',GD=sz=3", Fields());

        // Read once: a reappearance reads nothing again, and stray answers change nothing.
        Event(TagEventSig::EVENT_REAPPEARED);
        AnswerRack("STRAY");
        EXPECT_EQ("PN='P5120-60025',SN='NEW',US='user',GD=sz=3", Fields());
    });
    // Only the rack read sent its tag code.
    EXPECT_EQ(std::vector<std::string>{"V29701,201"}, cell.target->Take());
}
}  // namespace

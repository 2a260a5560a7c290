#include "DeviceBedControl.h"
#include "FileSystemForcedLines.h"
#include "RackTagHandle.h"
#include "TagActivationCmdSig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A rack tag's activation that comes back failed, as after a tag file the reader could not read: the bed
// control writes the failure and goes on; a tag it does not own stays the robot module's.
namespace
{
TEST(TagActivationFailureTest, AFailedRackTagActivationIsWrittenAndTheProgramGoesOn)
{
    DeviceBedControl& control = *DeviceBedControl::instance();
    const std::string tagName = control.getRackTagByIndex(3)->getTagName();
    FileSystemForcedLines forced;
    const struct
    {
        std::string tag;
        int32_t result;
        bool taken;
        std::vector<std::string> lines;
    } cases[] = {
        {tagName, 618, true, {"DeviceBedControl::handleTagActivationCmdSig: " + tagName + " activation failed 618"}},
        {tagName, 0, true, {}},
        {"NoRackTag", 618, false, {}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.tag + " " + std::to_string(each.result));
        (void)forced.Take();
        auto* activation = new TagActivationCmdSig(each.tag);
        activation->setResult(each.result);
        EXPECT_EQ(each.taken, control.handleTagActivationCmdSig(activation));
        if (!each.taken)
            activation->free();
        EXPECT_EQ(each.lines, forced.Take());
    }
}
}  // namespace

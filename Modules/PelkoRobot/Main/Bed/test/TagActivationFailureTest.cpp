#include "DeviceBedControl.h"
#include "RackTagHandle.h"
#include "TagActivationCmdSig.h"
#include "TraceForced.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

// A rack tag's activation that comes back failed, as after a tag file the reader could not read: the bed
// control writes the failure and goes on; a tag it does not own stays the robot module's.
namespace
{
std::mutex forcedMutex;
std::vector<std::string> forcedLines;

void RecordForced(const char*, int, const std::string& text)
{
    std::lock_guard<std::mutex> guard(forcedMutex);
    forcedLines.push_back(text);
}

TEST(TagActivationFailureTest, AFailedRackTagActivationIsWrittenAndTheProgramGoesOn)
{
    DeviceBedControl& control = *DeviceBedControl::instance();
    const std::string tagName = control.getRackTagByIndex(3)->getTagName();
    SetTraceForcedReceiver(&RecordForced);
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
        {
            std::lock_guard<std::mutex> guard(forcedMutex);
            forcedLines.clear();
        }
        auto* activation = new TagActivationCmdSig(each.tag);
        activation->setResult(each.result);
        EXPECT_EQ(each.taken, control.handleTagActivationCmdSig(activation));
        if (!each.taken)
            activation->free();
        std::lock_guard<std::mutex> guard(forcedMutex);
        EXPECT_EQ(each.lines, forcedLines);
    }
    SetTraceForcedReceiver(nullptr);
}
}  // namespace

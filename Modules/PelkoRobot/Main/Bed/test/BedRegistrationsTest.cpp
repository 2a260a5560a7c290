/*
 * Looks up by name, in the process-wide trace and signal registries, what the bed and calibration
 * code has registered there, and exercises part of it. The tests register nothing themselves, so a
 * lookup succeeds only if the code that registers the entry is part of the test program. The dumps
 * are then called with argument texts and their forced output compared, while the action type is
 * created, printed and executed.
 */
#include "ActionAutoCalib.h"
#include "ActionBedControl.h"
#include "ActionRobotCalibStore.h"
#include "ActionTestSupport.h"
#include "FileSystemForcedLines.h"
#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"
#include "TraceScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Compares the whole usage text, spaces and brackets included, so a reworded usage counts as not
// found and gives null.
const TraceFunction* FindFunction(const std::string& usage)
{
    for (const TraceFunction* function : TraceRegistry::instance().getFunctions())
        if (usage == function->getUsage())
            return function;
    return nullptr;
}

// The bed's dumps are shell commands under their usage texts. The grid dumps need their arguments; the bed
// dump without any writes one block per drawer position, each empty here.
TEST(BedRegistrationsTest, TheBedDumpsAnswerWithTheirBlocks)
{
    FileSystemForcedLines forced;
    const struct
    {
        const char* usage;
        const char* arguments;
        int result;
    } calls[] = {
        {"DeviceBCMDumpUsrAccGridConfig(int drawer, int rack)", "1", TraceFunction::PARAMETER_ERROR},
        {"DeviceBCMDumpUsrAccGridUnit(int drawer, int rack, int unit)", "1, 2", TraceFunction::PARAMETER_ERROR},
        {"DeviceBCMDumpShadowConfig([ int hwPosIdx [, int posIdx [, int location ] ] ])", "", TraceFunction::SUCCESS},
        {"DeviceBCMDumpBedConfig([ int hwPosIdx [, int location ] ] )", "", TraceFunction::SUCCESS},
    };
    // The order of the rows matters: forced lines are discarded before each call, so after the
    // loop only the last row's output is left, and that has to be the bed dump checked below.
    for (const auto& each : calls)
    {
        SCOPED_TRACE(each.usage);
        const TraceFunction* function = FindFunction(each.usage);
        ASSERT_NE(nullptr, function);
        (void)forced.Take();
        // The text is split at commas and spaces: "1" gives a drawer without a rack, "1, 2" a
        // drawer and rack without a unit, so each is one argument short.
        StringTokenizer tokens(each.arguments, ", ");
        EXPECT_EQ(each.result, function->call(tokens));
    }
    const std::vector<std::string> lines = forced.Take();
    ASSERT_EQ(1u, lines.size());
    std::string expected;
    // The six blocks arrive as one entry, joined by line breaks, so the first block has none in
    // front of it.
    for (int hwpi = 1; hwpi <= 6; ++hwpi)
        expected += std::string(hwpi == 1 ? "" : "\n") + "==========\nBed(RFID),HWPI=" + std::to_string(hwpi) +
                    ",S=0\n==========\n[n/a]\n==========";
    EXPECT_EQ(expected, lines.front());
}

TEST(BedRegistrationsTest, TraceScopesOfTheBedAndCalibrationSources)
{
    for (const char* name : {"DeviceBedControl", "DeviceBedConfigMgr", "DeviceRobotCalibStore", "DeviceRobotCalibration",
                             "DeviceRobotCalibrationGraph", "DeviceAutoCalib", "RobotCalibrationEngine", "RackTagHandle"})
        EXPECT_NE(nullptr, TraceRegistry::instance().findScope(name)) << name;
}

// The bed control's action type: made by name, numbered per family, printed with its job, and sent to a
// device without a host it comes back aborted.
TEST(BedRegistrationsTest, LeastActionTypesAreCreatableAndComeBackAborted)
{
    for (const char* type : {"ActionBedControl"})
    {
        SCOPED_TRACE(type);
        // The cast gives null both for a name the registry does not know and for a type that is no
        // BedDeviceAction.
        auto* made = dynamic_cast<BedDeviceAction*>(SignalRegistry::instance().createByName(type));
        ASSERT_NE(nullptr, made);
        ExpectRegisteredAction(*made, type);
        auto* next = dynamic_cast<BedDeviceAction*>(SignalRegistry::instance().createByName(type));
        ASSERT_NE(nullptr, next);
        // Both actions have to be made directly after one another: if the first has id 41, the
        // second must have 42, and another action of the family made in between would break this.
        EXPECT_EQ(made->getActionId() + 1, next->getActionId());
        EXPECT_EQ(", JobID=" + std::to_string(next->getActionId()) + ".JOB_UNDEF: '' para[ 0, 0, 0] ", next->printParams(""));
        // This one was never sent, so it is freed by hand; the first is handed to
        // ExecuteAndTakeBack and not touched afterwards.
        next->free();
        EXPECT_EQ(OpSeqAction::RE_ABORTED, ExecuteAndTakeBack(made));
    }
}
}  // namespace

#include "ActionAutoCalib.h"
#include "ActionBedControl.h"
#include "ActionRobotCalibStore.h"
#include "ActionTestSupport.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"
#include "TraceScope.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{
std::mutex forcedMutex;
std::vector<std::string> forcedLines;

void RecordForced(const char*, int, const std::string& text)
{
    std::lock_guard<std::mutex> guard(forcedMutex);
    forcedLines.push_back(text);
}

const TraceFunction* FindFunction(const std::string& usage)
{
    for (const TraceFunction* function : TraceRegistry::instance().getFunctions())
        if (usage == function->getUsage())
            return function;
    return nullptr;
}

// Every shell command of the bed sources is there with its usage text; until its device is built it
// answers a parameter error and says so in one forced line, whatever the arguments.
TEST(BedRegistrationsTest, ShellCommandsAnswerThatTheirDeviceIsNotBuilt)
{
    const struct
    {
        const char* usage;
        const char* device;
    } commands[] = {
        {"DeviceBCMDumpBedConfig([ int hwPosIdx [, int location ] ] )", "DeviceBedConfigMgr"},
        {"DeviceBCMDumpShadowConfig([ int hwPosIdx [, int posIdx [, int location ] ] ])", "DeviceBedConfigMgr"},
        {"DeviceBCMDumpUsrAccGridConfig(int drawer, int rack)", "DeviceBedConfigMgr"},
        {"DeviceBCMDumpUsrAccGridUnit(int drawer, int rack, int unit)", "DeviceBedConfigMgr"},
    };
    SetTraceForcedReceiver(&RecordForced);
    for (const auto& each : commands)
    {
        SCOPED_TRACE(each.usage);
        const TraceFunction* function = FindFunction(each.usage);
        ASSERT_NE(nullptr, function);
        for (const char* arguments : {"", "1, 2"})
        {
            forcedLines.clear();
            StringTokenizer tokens(arguments, ", ");
            EXPECT_EQ(TraceFunction::PARAMETER_ERROR, function->call(tokens));
            std::lock_guard<std::mutex> guard(forcedMutex);
            EXPECT_EQ(std::vector<std::string>{std::string(each.device) + ": the device is not built, the command is not run"},
                      forcedLines);
        }
    }
    SetTraceForcedReceiver(nullptr);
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
        auto* made = dynamic_cast<BedDeviceAction*>(SignalRegistry::instance().createByName(type));
        ASSERT_NE(nullptr, made);
        ExpectRegisteredAction(*made, type);
        auto* next = dynamic_cast<BedDeviceAction*>(SignalRegistry::instance().createByName(type));
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(made->getActionId() + 1, next->getActionId());
        EXPECT_EQ(", JobID=" + std::to_string(next->getActionId()) + ".JOB_UNDEF: '' para[ 0, 0, 0] ", next->printParams(""));
        next->free();
        EXPECT_EQ(OpSeqAction::RE_ABORTED, ExecuteAndTakeBack(made));
    }
}
}  // namespace

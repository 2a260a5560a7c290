#include "CmdLineParams.h"
#include "LanToTavok.h"
#include "OSUtil.h"
#include "PanicRecorder.h"
#include "TavokStack.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
bool SerialTransportRuns()
{
    int32_t found = -1;
    return OSUtil::Hunt("RS232Connection", 0, &found, nullptr);
}

TEST(TavokStackSerial, OnlyTheFirstStackWithoutNocapRunsTheSerialTransport)
{
    const std::string previous = GetCmdLineParams();
    LanToTavok::SetPort(0);
    const struct
    {
        const char* commandLine;
        bool serial;
    } cases[] = {{"PelkoHost /AUTOSTART", true}, {"PelkoHost /nocap", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.commandLine);
        SetCmdLineParams(c.commandLine);
        TavokStack::markProgramStart();
        PanicRecorder panics;
        {
            TavokStack first;
            first.startProcesses(-1);
            TavokStack second;
            second.startProcesses(-1);
            EXPECT_EQ(c.serial, SerialTransportRuns());
        }
        EXPECT_FALSE(SerialTransportRuns());
        // The second stack made no second transport.
        EXPECT_TRUE(panics.Texts().empty());
    }
    LanToTavok::SetPort(LanToTavok::TAVOK_PORT);
    SetCmdLineParams(previous.c_str());
}
} // namespace

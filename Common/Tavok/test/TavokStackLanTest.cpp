#include "CmdLineParams.h"
#include "LanToTavok.h"
#include "TavokController.h"
#include "TavokStack.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace std::string_literals;

// The first stack of a program without "/NOCAP", its LAN transport on a free port.
struct TavokStackLanTest : testing::Test
{
    TavokStackLanTest() : previous(GetCmdLineParams())
    {
        SetCmdLineParams("PelkoHost /AUTOSTART");
        TavokStack::markProgramStart();
        LanToTavok::SetPort(0);
    }
    ~TavokStackLanTest() override
    {
        LanToTavok::SetPort(LanToTavok::TAVOK_PORT);
        SetCmdLineParams(previous.c_str());
    }

    std::string previous;
};

TEST_F(TavokStackLanTest, AControllerConnectsOverTcpAndIsAnswered)
{
    TavokStack stack;
    stack.startProcesses(-1);
    stack.activate();
    ASSERT_TRUE(WaitUntil([&] { return stack.lanPort() != 0; }));
    TavokController controller(stack.lanPort());
    controller.Send("\x00\x06\xFF\xFF\xFF\xFF"s);
    EXPECT_EQ("\x00\x0C\xFF\xFF\xFF\xFF\xF8\x00\xF8\x01\xF8\x02"s, controller.ReadUnit());

    // Each answer waits for a trigger of the controller on its config socket.
    const std::string grant = "\x00\x07\xFF\xFF\xF8\x00\x01"s;
    controller.Send(grant + "\x00\x05\xF8\x00\x11"s);
    EXPECT_EQ("\x00\x13\xF8\x00\x11TAVOK B.02.00\x00"s, controller.ReadAnswer());
    EXPECT_TRUE(controller.WaitForTrigger(0xF800));
    controller.Send(grant + "\x00\x05\xF8\x00\xC8"s);
    EXPECT_EQ("\x00\x08\xF8\x00\x0E\x00\x02\xC8"s, controller.ReadAnswer());
    // The module grants the controller one trigger for each request it has consumed (heartbeats aside).
    EXPECT_EQ(2, std::count(controller.flowFrames.begin(), controller.flowFrames.end(), grant));
}

TEST_F(TavokStackLanTest, WithNocapNothingListens)
{
    SetCmdLineParams("PelkoHost /nocap");
    TavokStack::markProgramStart();
    TavokStack stack;
    stack.startProcesses(-1);
    EXPECT_EQ(0, stack.lanPort());
    EXPECT_EQ(-1, LanToTavok::transportPid());
}
}  // namespace

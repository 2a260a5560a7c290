#include "EventSignal.h"
#include "HardwareTestSupport.h"
#include "LEDHandler.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
void SendEvent(int32_t pid, int32_t number, int32_t parameter)
{
    OSUtil::Send(new EventSignal('x', number, parameter, 0, false), pid);
}

TEST(LEDHandlerTest, TheModuleAndHostCoresHaveAHandlerOtherCoresPanic)
{
    PanicRecorder panics;
    for (int32_t type : {4, 6, 7, 8, 3})
    {
        TestCore core("LedCore" + std::to_string(type), type);
        std::unique_ptr<LEDHandler> handler;
        core.Run([&] { handler.reset(LEDHandler::create()); });
        EXPECT_EQ(type != 3, handler != nullptr) << "core type " << type;
        core.Run([&] { handler.reset(); });
    }
    EXPECT_EQ(std::vector<std::string>{"Core type not allowed"}, panics.Texts());
}

TEST(LEDHandlerTest, EventsSelectTheStateAndBlinking)
{
    TestCore core("LedEvents", 4);
    std::unique_ptr<LEDHandler> handler;
    core.Run([&] {
        handler.reset(LEDHandler::create());
        handler->Start();
    });
    const int32_t pid = handler->GetPid();
    const struct
    {
        int32_t number;
        int32_t state;
    } states[] = {{27, 3}, {25, 1}, {26, 2}, {24, 0}};
    for (const auto& row : states)
    {
        SendEvent(pid, row.number, 0);
        EXPECT_TRUE(WaitUntil([&] { return handler->getState() == row.state; })) << "event " << row.number;
    }
    // Numbers of no LED state leave the state; they are handled in order before the blink request.
    SendEvent(pid, 23, 0);
    SendEvent(pid, 29, 0);
    SendEvent(pid, 28, 1);
    EXPECT_TRUE(WaitUntil([&] { return handler->isBlinking(); }));
    EXPECT_EQ(0, handler->getState());
    SendEvent(pid, 28, 0);
    EXPECT_TRUE(WaitUntil([&] { return !handler->isBlinking(); }));
    core.Run([&] { handler.reset(); });
}

}  // namespace

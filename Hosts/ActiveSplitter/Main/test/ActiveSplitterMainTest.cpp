#include "ActiveSplitterMain.h"

#include "CoreConfiguration.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "TimeOverSignal.h"
#include "TraceTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
TEST(ActiveSplitterMainTest, AnExpiryOfATimerTheMainDidNotSetIsABrokenInvariant)
{
    PanicRecorder panics;
    TraceTestBlock core{"ActiveSplitterMainTestCore"};
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<ActiveSplitterMain> main;
    core.Run([&] {
        // A hosted slave core.
        configuration = std::make_unique<CoreConfiguration>("ActiveSplitterMainTestCore");
        configuration->SetType(6);
        main = std::make_unique<ActiveSplitterMain>();
        main->Start();
        OSUtil::Send(new TimeOverSignal(7, nullptr, 100, 1), main->GetPid());
    });
    EXPECT_TRUE(WaitUntil([&] { return !panics.Texts().empty(); }));
    EXPECT_EQ(std::vector<std::string>{"unexpected cookie"}, panics.Texts());
    core.Run([&] {
        main.reset();
        configuration.reset();
    });
}
}  // namespace

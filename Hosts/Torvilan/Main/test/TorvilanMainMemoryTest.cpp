/*
 * Sends the main two commands that need the core's memory while that memory is not started, and
 * expects a refusal for each and no panic. The commands and the main's destruction run inside the
 * core, while the test's own thread compares the results.
 */
#include "TorvilanMain.h"

#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "NVRAMTestCore.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "SignalHandle.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The purge-pump flag's commands that reach the main before the core's memory has started (while the
// core still starts) are refused with 502 and the memory's line, and stop nothing.
TEST(TorvilanMainMemoryTest, TheFlagsCommandsBeforeTheMemoryStartsAreRefused)
{
    // Locals are destroyed in reverse order, so the file system root and both recorders outlive
    // the core that uses them.
    FileSystemTestRoot root;
    PanicRecorder panics;
    FileSystemForcedLines forced;
    NVRAMTestCore core("TorvilanMainMemoryCore", 6);
    std::unique_ptr<TorvilanMain> main = core.Make<TorvilanMain>([] { return new TorvilanMain; });
    const struct
    {
        int32_t token;
        int32_t direction;
    } cases[] = {
        {TorvilanMain::TOKEN_PRESENT, ParElem::DIR_INOUT},
        {TorvilanMain::TOKEN_PRESENT_QUERY, ParElem::DIR_OUT},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.token);
        auto* command = new TotabSignal(each.token);
        command->setArgList(std::make_unique<ParElemInt>(1, each.direction, false, 1, false));
        SignalHandle<TotabSignal> answer;
        // Sending and receiving share one run, so the answer is awaited by the same process that
        // sent the command.
        core.Run([&] {
            OSUtil::Send(command, main->GetPid());
            answer = ReceiveSignal<TotabSignal>(WAIT_UNTIL_BOUND_MS);
        });
        // Ends the test on a missing answer, because the next lines read from it.
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(502, answer->getReplyCode());
        EXPECT_EQ(0, answer->getAck());
        // One line per command: the second round also expects a single line, not the first one's
        // again.
        EXPECT_EQ(std::vector<std::string>{"NVRAMHandler : Access not yet allowed"}, forced.Take());
    }
    EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    // Destroys the main inside the core it was made in; left to the end of the scope, it would be
    // deleted on the test's thread.
    core.Run([&] { main.reset(); });
}
}  // namespace

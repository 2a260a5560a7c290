#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

// A controller on port 9100 opens the trace unit "TR" of the first module core: the core's trace output
// comes to it instead of the console. Once the unit closes, by a CLOSE of its socket or by the end of
// the controller's connection, the core's trace output is back on the console, and no unit of a later
// controller gets any of it.
namespace
{
// The block of the first module core: after main, registry and static core.
constexpr int FIRST_CORE_BLOCK = 4;
constexpr char DUMP_CALL[] = "call Parser_OccupyTable()";
constexpr char DUMP_HEAD[] = "Occupy Table dump:";

// Whether the program's error output gets text after its first from characters within the wait.
bool ErrorTextAfter(ChildProcess& program, size_t from, const std::string& text, int waitMs = 30000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (program.ErrorOutput().find(text, from) == std::string::npos)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Reads what comes within a short while.
        program.WaitForErrorText("\x01", 100);
    }
    return true;
}

// Whether the core's trace output is on the console: a dump typed into the shell shows there.
bool DumpOnConsole(ChildProcess& program)
{
    const size_t from = program.ErrorOutput().size();
    program.Type(DUMP_CALL);
    return ErrorTextAfter(program, from, DUMP_HEAD);
}

// Ten out buffers of 1024 bytes, two in buffers of 512.
constexpr char TRACE_BUFFERS[] = "\x0A\x04\x00\x02\x02\x00";
// One buffer of 4096 bytes each way, as a file-transfer unit takes them.
constexpr char FILE_BUFFERS[] = "\x01\x10\x00\x01\x10\x00";

// Opens the trace unit of the first module core, takes its greeting and switches its output on: the
// unit's socket.
uint16_t OpenTraceUnit(HostController& controller)
{
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "TR", TRACE_BUFFERS);
    EXPECT_NE(HostController::REFUSED, unit);
    controller.Send(TavokGrant(unit, 10));
    EXPECT_EQ("\nTraceCU opened\n", controller.AnswerOn(unit));
    controller.SendUnit(unit, "ton");
    // The core's trace lines come to the unit, granted one more for each that came.
    bool started = false;
    for (std::string text = controller.AnswerOn(unit); !started && !text.empty(); text = controller.AnswerOn(unit))
    {
        controller.Send(TavokGrant(unit));
        started = text.find("Trace out started") != std::string::npos;
    }
    EXPECT_TRUE(started);
    return unit;
}

TEST(PelkoHostTraceUnitTest, TheTraceOutputComesBackToTheConsoleWhenTheTraceUnitCloses)
{
    TestFolder root("PelkoHostTraceUnit");
    RunningHost host(root, 233);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    // The shell runs in the core, whose trace output goes to the console.
    program.Type("bshell " + std::to_string(FIRST_CORE_BLOCK));
    program.Type("ton");
    ASSERT_TRUE(DumpOnConsole(program)) << program.ErrorOutput();

    {
        SCOPED_TRACE("closed by CLOSE of its socket");
        HostController controller(host);
        const uint16_t unit = OpenTraceUnit(controller);
        const std::string close = std::string("\x0A", 1) + static_cast<char>(unit >> 8) + static_cast<char>(unit & 0xFF);
        EXPECT_EQ(close, controller.Ask(controller.ConfigSocket(), close));
        EXPECT_TRUE(DumpOnConsole(program)) << program.ErrorOutput();
    }
    {
        SCOPED_TRACE("closed by the end of its controller's connection");
        auto controller = std::make_unique<HostController>(host);
        (void)OpenTraceUnit(*controller);
        controller.reset();
        EXPECT_TRUE(DumpOnConsole(program)) << program.ErrorOutput();
    }

    // A later controller with units of every kind that may get the socket numbers of the closed ones:
    // nothing of the core's trace output reaches them.
    HostController later(host);
    const uint16_t files = later.Open(RunningHost::FIRST_CORE_TYPE, "FI", FILE_BUFFERS);
    const uint16_t input = later.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, files);
    ASSERT_NE(HostController::REFUSED, input);
    later.Send(TavokGrant(files, 10));
    EXPECT_TRUE(DumpOnConsole(program)) << program.ErrorOutput();
    // The answer on the input unit comes after whatever the dump sent elsewhere.
    later.SendUnit(input, "~ERR?");
    for (std::string answer = later.Answer(); !answer.empty(); answer = later.Answer())
    {
        const auto socket = static_cast<uint16_t>(static_cast<uint8_t>(answer[2]) << 8 | static_cast<uint8_t>(answer[3]));
        if (socket == input)
            break;
        ADD_FAILURE() << "unit " << socket << " got: " << answer.substr(4);
    }
}

// The trace lines of the LAN connections come to a controller's trace unit; the controller leaves
// without closing it, and the next one connects at once: the lines of its own connection, made while
// the stack still ends the first one, never reach it.
TEST(PelkoHostTraceUnitTest, TheLanLinesOfATraceUnitLeftOpenNeverReachTheNextController)
{
    TestFolder root("PelkoHostTraceUnitLeft");
    RunningHost host(root, 225);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    // Without a console output of its own, the core's lines go nowhere once its trace unit is gone.
    program.Type("bshell " + std::to_string(FIRST_CORE_BLOCK));
    program.Type("toff");
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        {
            HostController leaving(host);
            const uint16_t unit = leaving.Open(RunningHost::FIRST_CORE_TYPE, "TR", TRACE_BUFFERS);
            ASSERT_NE(HostController::REFUSED, unit);
            leaving.Send(TavokGrant(unit, 10));
            leaving.SendUnit(unit, "set LanToTavok stream");
            leaving.SendUnit(unit, "ton");
            EXPECT_FALSE(leaving.AnswerOn(unit).empty());
        }
        HostController later(host);
        const uint16_t files = later.Open(RunningHost::FIRST_CORE_TYPE, "FI", FILE_BUFFERS);
        const uint16_t input = later.Open(RunningHost::FIRST_CORE_TYPE, "IN");
        ASSERT_NE(HostController::REFUSED, files);
        ASSERT_NE(HostController::REFUSED, input);
        later.Send(TavokGrant(files, 10));
        later.SendUnit(input, "~ERR?");
        for (std::string answer = later.Answer(); !answer.empty(); answer = later.Answer())
        {
            const auto socket =
                static_cast<uint16_t>(static_cast<uint8_t>(answer[2]) << 8 | static_cast<uint8_t>(answer[3]));
            if (socket == input)
                break;
            ADD_FAILURE() << "unit " << socket << " got: " << answer.substr(4);
        }
    }
}
}  // namespace

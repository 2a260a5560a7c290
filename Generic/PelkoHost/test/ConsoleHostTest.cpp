#include "ConsoleHost.h"
#include "HostCommandLine.h"
#include "HostDialog.h"
#include "HostServices.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Services that do nothing: the console's own lines are under test.
class IdleServices : public HostServices
{
public:
    void StartFirmware() override {}
    void StopFirmware() override {}
    void ExecuteShellLine(const std::string&) override {}
    bool IsDebuggerAttached() override { return false; }
    void EndProgram() override {}
    void ReportProcessesNotEnded() override {}
    bool SetRootFolder(const std::string&, std::string&) override { return true; }
};

// Services that keep the shell lines sent.
class RecordingServices : public IdleServices
{
public:
    void ExecuteShellLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        if (line.rfind("LED ", 0) == 0)
            lines.push_back(line);
    return lines;
}
}  // namespace

// A LED that changes again within the blink window is blinking: one line says so, one more gives its
// steady state once it has not changed for the window; each steady change is one line. The input
// stays open and unwritten: its reader still waits for a line when the dialog ends, and has stopped
// when Run returns, before the input goes.
TEST(ConsoleHostTest, ABlinkingLedIsOneLineWhenItStartsAndOneWhenItStops)
{
    constexpr std::chrono::milliseconds WINDOW{500};
    int input[2];
    ASSERT_EQ(0, pipe(input));
    std::ostringstream out;
    std::ostringstream err;
    ConsoleHost console(input[0], out, err, false, WINDOW);
    IdleServices services;
    const HostCommandLine commandLine("PelkoHost", "", "/opt/PelkoHost");
    HostDialog dialog(commandLine, console, services);
    for (int toggle = 0; toggle < 20; ++toggle)
        console.Post([&console, toggle] { console.SetLed(3, toggle % 2 == 0 ? HostView::LED_ON : HostView::LED_OFF); });
    console.Post([&console] { console.SetLed(4, HostView::LED_ON); });
    console.Post([&console] { console.SetLed(4, HostView::LED_ON); });
    console.Post([WINDOW] { std::this_thread::sleep_for(2 * WINDOW); });
    console.Post([&console] { console.Close(); });
    EXPECT_EQ(0, console.Run(dialog));
    close(input[0]);
    close(input[1]);
    EXPECT_EQ((std::vector<std::string>{"LED 3: on", "LED 3: blinking", "LED 4: on", "LED 3: off"}), Lines(out.str()));
}

// The steady state at the end of a blink comes when the window has passed, with no further task to
// wake the dialog.
TEST(ConsoleHostTest, TheEndOfABlinkIsShownWithoutAnotherTask)
{
    constexpr std::chrono::milliseconds WINDOW{500};
    int input[2];
    ASSERT_EQ(0, pipe(input));
    const TestFolder folder("ConsoleBlink");
    const std::string file = folder.Path() + "/out.txt";
    std::ofstream out(file);
    std::ostringstream err;
    ConsoleHost console(input[0], out, err, false, WINDOW);
    IdleServices services;
    const HostCommandLine commandLine("PelkoHost", "", "/opt/PelkoHost");
    HostDialog dialog(commandLine, console, services);
    std::thread dialogThread([&] { console.Run(dialog); });
    for (int toggle = 0; toggle < 4; ++toggle)
        console.Post([&console, toggle] { console.SetLed(3, toggle % 2 == 0 ? HostView::LED_ON : HostView::LED_OFF); });
    const std::vector<std::string> expected{"LED 3: on", "LED 3: blinking", "LED 3: off"};
    EXPECT_TRUE(WaitUntil([&] { return Lines(TestFolder::Read(file)) == expected; }));
    console.Close();
    dialogThread.join();
    close(input[0]);
    close(input[1]);
}

// The lines of the input reach the shell in order, however the reads split them, the last one also
// without its line end; the end of a terminal's input closes the dialog.
TEST(ConsoleHostTest, EachLineOfTheInputGoesToTheShellAndTheEndOfATerminalClosesTheDialog)
{
    int input[2];
    ASSERT_EQ(0, pipe(input));
    const std::string typed = "idn\n\n  parse \nlast";
    ASSERT_EQ(static_cast<ssize_t>(typed.size()), write(input[1], typed.data(), typed.size()));
    close(input[1]);
    std::ostringstream out;
    std::ostringstream err;
    ConsoleHost console(input[0], out, err, true);
    RecordingServices services;
    const HostCommandLine commandLine("PelkoHost", "", "/opt/PelkoHost");
    HostDialog dialog(commandLine, console, services);
    EXPECT_EQ(0, console.Run(dialog));
    close(input[0]);
    EXPECT_EQ((std::vector<std::string>{"idn", "", "parse", "last"}), services.lines);
}

#include "CmdLineParams.h"
#include "HostCommandLine.h"
#include "HostServices.h"
#include "HostWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// Set in the copy of this test that runs inside the virtual display.
const char* const INNER_VARIABLE = "PELKO_HOST_WINDOW_TEST_INNER";
const std::string SCREENSHOT = std::string(PELKO_HOST_SCREENSHOT_DIR) + "/PelkoHostWindow.png";
// Written by the inner run: what it saw.
const std::string REPORT = std::string(PELKO_HOST_SCREENSHOT_DIR) + "/PelkoHostWindowTest.txt";

// The program's firmware services, with the orderly stop of a debugged program, so that closing the
// window ends the test run normally.
class DebuggedFirmwareServices : public FirmwareHostServices
{
public:
    bool IsDebuggerAttached() override { return true; }
};

bool OnSearchPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    size_t begin = 0;
    while (begin <= folders.size())
    {
        const size_t end = std::min(folders.find(':', begin), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(begin, end - begin)) / program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        begin = end + 1;
    }
    return false;
}

// The window run inside the virtual display: START through the dialog, then the status text once the
// firmware runs, a screenshot, and the close.
void RunInnerWindow(const std::string& self)
{
    const std::string root =
        (std::filesystem::temp_directory_path() / ("PelkoHostWindowTest_" + std::to_string(getpid()))).string();
    const std::string arguments = "/TITLE Window Test /ROOTDIR " + root + " /NOCAP";
    SetCmdLineParams((self + " " + arguments).c_str());
    HostCommandLine commandLine(self, arguments, self);
    DebuggedFirmwareServices services;
    std::string seen;
    int ticks = 0;
    bool pressed = false;
    auto watcher = [&](HostWindowInspector& window)
    {
        ++ticks;
        if (!pressed)
        {
            pressed = true;
            seen += "caption " + window.Caption() + "\nbefore " + window.StatusText() + "\n";
            window.PressStart();
            return;
        }
        if ((window.RunState() == 1 && window.StatusText().empty()) || ticks > 400)
        {
            seen += "state " + std::to_string(window.RunState()) + "\nafter " + window.StatusText() + "\n";
            seen += std::string("shot ") + (window.SaveScreenshot(SCREENSHOT) ? "saved" : "failed") + "\n";
            window.CloseWindow();
        }
    };
    std::string argv0 = self;
    char* argv[] = {argv0.data(), nullptr};
    const int code = RunHostWindow(1, argv, commandLine, services, watcher);
    std::ofstream(REPORT) << seen << "code " << code << "\n";
    std::filesystem::remove_all(root);
}
}  // namespace

TEST(HostWindowTest, StartsInItsWindowAndShowsStatus)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    if (std::getenv(INNER_VARIABLE) != nullptr)
    {
        RunInnerWindow(self);
        return;
    }
    if (!OnSearchPath("xvfb-run") || !OnSearchPath("Xvfb"))
        GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    std::filesystem::remove(SCREENSHOT);
    std::filesystem::remove(REPORT);
    // GTK keeps caches for the life of the program, which the leak checker would take for leaks.
    const std::string command = std::string("env ") + INNER_VARIABLE + "=1 ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1024x768x24' '" +
                                self + "' --gtest_filter=HostWindowTest.StartsInItsWindowAndShowsStatus";
    const int status = std::system(command.c_str());
    ASSERT_EQ(0, status) << command;
    std::ifstream reportFile(REPORT);
    const std::string report((std::istreambuf_iterator<char>(reportFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ("caption Window Test\nbefore Off\nstate 1\nafter \nshot saved\ncode 0\n", report);
    ASSERT_TRUE(std::filesystem::exists(SCREENSHOT));
    EXPECT_GT(std::filesystem::file_size(SCREENSHOT), 500u);
}

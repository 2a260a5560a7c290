// The PelkoHost program: the module's firmware in the "PC Kernora" dialog, in its window when a display
// is there, on the console otherwise.
#include "ConsoleHost.h"
#include "HostApp.h"
#include "HostDialog.h"
#include "HostIndicatorRelay.h"
#include "HostServices.h"
#include "MallocArenas.h"
#include "ProgramExit.h"
#include "QueuedShellServices.h"
#include "StopSignals.h"

#ifdef PELKO_HOST_WINDOW
#include "HostWindow.h"
#endif

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace
{
// A stop signal (SIGINT, SIGTERM, SIGHUP) closes the dialog as its close box does: STOP while the
// firmware runs, then the end of the program.
std::atomic<bool> stopRequested{false};
// The console while it runs; the lock keeps it from going while a stop signal closes it.
std::mutex runningConsoleLock;
ConsoleHost* runningConsole = nullptr;

void OnStopSignal(int)
{
    stopRequested = true;
    std::lock_guard<std::mutex> guard(runningConsoleLock);
    if (runningConsole != nullptr)
        runningConsole->Close();
}

[[maybe_unused]] bool HasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

int RunConsole(const HostCommandLine& commandLine, HostServices& services)
{
    ConsoleHost console(STDIN_FILENO, std::cout, std::cerr, isatty(STDIN_FILENO) == 1);
    QueuedShellServices consoleServices(services);
    HostDialog dialog(commandLine, console, consoleServices);
    HostIndicatorRelay::Install([&console, &dialog](HostIndicator indicator, int32_t value)
                                { console.Post([&dialog, indicator, value] { dialog.OnIndicator(indicator, value); }); });
    {
        std::lock_guard<std::mutex> guard(runningConsoleLock);
        runningConsole = &console;
        if (stopRequested)
            console.Close();
    }
    const int code = console.Run(dialog);
    {
        std::lock_guard<std::mutex> guard(runningConsoleLock);
        runningConsole = nullptr;
    }
    HostIndicatorRelay::Remove();
    return code;
}
}  // namespace

int main(int argc, char** argv)
{
    MallocArenas::Limit();
    StopSignals::Install(&OnStopSignal);
    HostApp app;
    const int code = app.InitInstance(argc, argv);
    if (!app.Notice().empty())
        std::cerr << "PelkoHost: " << app.Notice() << std::endl;
#ifdef PELKO_HOST_WINDOW
    const bool window = HasDisplay();
#endif
    if (code != HostApp::SHOW_DIALOG)
    {
        if (!app.Failure().empty())
        {
#ifdef PELKO_HOST_WINDOW
            if (window)
                ShowHostWindowMessage(argc, argv, HostDialog::CAPTION, app.Failure());
            else
#endif
                std::cerr << app.Failure() << std::endl;
        }
        return code;
    }
    FirmwareHostServices services;
    int result = 0;
#ifdef PELKO_HOST_WINDOW
    if (window)
        result = RunHostWindow(argc, argv, app.CommandLine(), services,
                               [](HostWindowInspector& inspector)
                               {
                                   if (stopRequested.exchange(false))
                                       inspector.CloseWindow();
                               });
    else
#endif
        result = RunConsole(app.CommandLine(), services);
    // Firmware threads may still run (a stop with a debugger attached ends them in order, but the
    // console's reader and shell threads wait on): the program ends without static destructors.
    ProgramExit::Exit(static_cast<unsigned int>(result));
}

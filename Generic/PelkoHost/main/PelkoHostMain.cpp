// The PelkoHost program: the module's firmware in the "PC Kernora" dialog, in its window when a display
// is there, on the console otherwise.
#include "ConsoleHost.h"
#include "HostApp.h"
#include "HostDialog.h"
#include "HostIndicatorRelay.h"
#include "HostServices.h"

#ifdef PELKO_HOST_WINDOW
#include "HostWindow.h"
#endif

#include <cstdlib>
#include <iostream>

namespace
{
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
    ConsoleHost console(std::cin, std::cout, std::cerr);
    HostDialog dialog(commandLine, console, services);
    HostIndicatorRelay::Install([&console, &dialog](HostIndicator indicator, int32_t value)
                                { console.Post([&dialog, indicator, value] { dialog.OnIndicator(indicator, value); }); });
    const int code = console.Run(dialog);
    HostIndicatorRelay::Remove();
    return code;
}
}  // namespace

int main(int argc, char** argv)
{
    HostApp app;
    const int code = app.InitInstance(argc, argv);
    if (!app.Notice().empty())
        std::cerr << "PelkoHost: " << app.Notice() << std::endl;
#ifdef PELKO_HOST_WINDOW
    const bool window = HasDisplay();
#else
    const bool window = false;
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
#ifdef PELKO_HOST_WINDOW
    if (window)
        return RunHostWindow(argc, argv, app.CommandLine(), services);
#endif
    return RunConsole(app.CommandLine(), services);
}

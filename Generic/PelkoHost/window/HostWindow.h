#pragma once

#include <functional>
#include <string>

class HostCommandLine;
class HostServices;

// What a test may do with the running window, on the dialog's thread.
class HostWindowInspector
{
public:
    virtual ~HostWindowInspector() = default;
    virtual std::string StatusText() const = 0;
    virtual std::string Caption() const = 0;
    virtual int RunState() const = 0;
    // Presses START through the dialog's own handler.
    virtual void PressStart() = 0;
    // Saves a picture of the window as a PNG file; false when it cannot.
    virtual bool SaveScreenshot(const std::string& path) = 0;
    // Closes the window as its close box does.
    virtual void CloseWindow() = 0;
};

// Called on the dialog's thread about every 50 ms while the window is shown.
using HostWindowWatcher = std::function<void(HostWindowInspector&)>;

// Shows the dialog window (wxWidgets) and runs it until it closes; answers the program's exit code.
int RunHostWindow(int argc, char** argv, const HostCommandLine& commandLine, HostServices& services,
                  const HostWindowWatcher& watcher = {});
// Shows a message box with the caption and text, before or without the dialog.
void ShowHostWindowMessage(int argc, char** argv, const std::string& caption, const std::string& text);

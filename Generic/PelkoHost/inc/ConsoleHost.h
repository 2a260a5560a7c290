#pragma once

#include "HostView.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <iosfwd>
#include <mutex>

class HostDialog;

// The host dialog on a terminal, for hosts without a display: the status text and every indicator
// change become lines on the output, problems and the help text lines on the error output and the
// output, and each line typed on the input goes to the debug shell as the send button does. The end of
// the input closes the dialog. The main thread handles one queued task after the other, in order, as
// the window's thread handles its messages. Any thread may queue a task; the tasks run on the main
// thread.
class ConsoleHost : public HostView
{
public:
    ConsoleHost(std::istream& in, std::ostream& out, std::ostream& err);

    // Runs the dialog until the input ends; answers the program's exit code.
    int Run(HostDialog& dialog);
    // Queues a task for the dialog's thread; callable from any thread.
    void Post(std::function<void()> task);

    void SetCaption(const std::string& caption) override;
    void SetStatusText(const std::string& text) override;
    void SetLed(int led, Picture picture) override;
    void SetStatusPicture(Picture picture) override;
    void ShowLanConnection(bool shown) override;
    void SetWebLink(const std::string& url) override;
    void ShowHelp(const std::string& text) override;
    void ShowProblem(const std::string& text) override;
    void BeginWait() override {}
    void EndWait() override {}
    std::string GetCommandText() override { return {}; }
    bool IsColdStartTicked() override { return false; }
    void InsertHistoryTop(const std::string&) override {}
    void ClearCommandText() override {}

private:
    void WriteLine(const std::string& line);

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
};

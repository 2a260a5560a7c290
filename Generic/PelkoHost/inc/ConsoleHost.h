#pragma once

#include "HostView.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <mutex>
#include <optional>

class HostDialog;
class WakeEvent;

// The host dialog on a terminal, for hosts without a display: the status text and every indicator
// change become lines on the output, problems and the help text lines on the error output and the
// output, and each line typed on the input goes to the debug shell as the send button does (a line
// longer than the input's bound is refused with a problem line instead, its rest dropped as it comes,
// so that no line fills the memory). The main
// thread handles one queued task after the other, in order, as the window's thread handles its
// messages. Any thread may queue a task; the tasks run on the main thread. The input is a file
// descriptor, so that the end of the dialog can stop its reader even while a read waits.
//
// Close, from any thread, closes the dialog as the window's close box does. The end of the input does
// that only when the input is a terminal (Ctrl-D); the end of any other input (a closed or redirected
// standard input, a service manager, a test harness) only ends the reading of lines, and the program
// runs on until it is stopped.
//
// A LED that changes again within blinkWindow of its last change is blinking: one line says so when
// it starts, and one line gives its steady state once it has not changed for blinkWindow.
class ConsoleHost : public HostView
{
public:
    static constexpr std::chrono::milliseconds BLINK_WINDOW{1000};

    ConsoleHost(int input, std::ostream& out, std::ostream& err, bool inputIsTerminal,
                std::chrono::milliseconds blinkWindow = BLINK_WINDOW);

    // Runs the dialog until it is closed; answers the program's exit code. The reader of the input
    // has ended when it returns; lines it read but not yet sent are dropped.
    int Run(HostDialog& dialog);
    // Queues a task for the dialog's thread; callable from any thread.
    void Post(std::function<void()> task);
    // Closes the dialog; callable from any thread.
    void Close();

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
    void RemoveOldestHistoryEntry() override {}
    void ClearCommandText() override {}

private:
    using Clock = std::chrono::steady_clock;

    // What the console last showed of one LED.
    struct LedState
    {
        Picture picture = LED_OFF;
        Clock::time_point changed;
        bool blinking = false;
    };

    // The reader's thread: queues each line of the input for the dialog's shell until the input ends
    // or stop is set.
    void ReadLines(HostDialog& dialog, const WakeEvent& stop);
    void WriteLine(const std::string& line);
    void WriteLed(int led, Picture picture);
    // Shows the steady state of every LED that has stopped blinking.
    void EndQuietBlinks();
    // When the earliest blink ends if its LED does not change again; none while no LED blinks.
    std::optional<Clock::time_point> NextBlinkEnd() const;

    const int input;
    std::ostream& out;
    std::ostream& err;
    const bool inputIsTerminal;
    const std::chrono::milliseconds blinkWindow;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool closing = false;
    // Touched on the dialog's thread only.
    std::map<int, LedState> leds;
};

/*
 * Runs the host dialog on a text console, with one thread that owns the dialog and another that
 * reads input. The reader cuts the input into lines and posts each as a task; Run takes the tasks
 * in order and calls the dialog, whose output comes back through the view methods as lines of
 * text. The lock guards just the task queue and the closing flag; the LED states belong to Run's
 * thread. Close ends the loop, after which the dialog is closed and the reader joined.
 */
#include "ConsoleHost.h"

#include "HostDialog.h"
#include "InputLineSplitter.h"
#include "WakeEvent.h"

#include <cerrno>
#include <optional>
#include <ostream>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

ConsoleHost::ConsoleHost(int input, std::ostream& out, std::ostream& err, bool inputIsTerminal,
                         std::chrono::milliseconds blinkWindow)
    : input(input), out(out), err(err), inputIsTerminal(inputIsTerminal), blinkWindow(blinkWindow)
{
}

int ConsoleHost::Run(HostDialog& dialog)
{
    if (dialog.OnInitDialog() == HostDialog::EXIT_PROGRAM)
        return 0;
    WakeEvent stopReading;
    std::thread reader([this, &dialog, &stopReading] { ReadLines(dialog, stopReading); });
    for (;;)
    {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> guard(lock);
            const auto ready = [this] { return closing || !tasks.empty(); };
            // While a LED blinks, the wait ends when its blink would end, to show its steady state.
            if (const std::optional<Clock::time_point> end = NextBlinkEnd())
                wake.wait_until(guard, *end, ready);
            else
                wake.wait(guard, ready);
            // Checked before the queue, so tasks still waiting when the console closes are not
            // run.
            if (closing)
                break;
            if (!tasks.empty())
            {
                task = std::move(tasks.front());
                tasks.pop_front();
            }
        }
        // Run without the lock, because a task may itself call Post or Close, which take it. The
        // task is empty when the wait ended for a blink.
        if (task)
            task();
        EndQuietBlinks();
    }
    dialog.OnClose();
    // The reader refers to the dialog and to stopReading, so it must be woken and joined before
    // Run returns.
    stopReading.Set();
    reader.join();
    return 0;
}

void ConsoleHost::ReadLines(HostDialog& dialog, const WakeEvent& stop)
{
    InputLineSplitter lines([this, &dialog](const std::string& line) { Post([&dialog, line] { dialog.SendLine(line); }); },
                            [this] {
                                Post([this] {
                                    ShowProblem("command line refused: longer than " +
                                                std::to_string(InputLineSplitter::MAX_LINE_BYTES) + " characters");
                                });
                            });
    char buffer[4096];
    for (;;)
    {
        pollfd waits[2] = {{input, POLLIN, 0}, {stop.Descriptor(), POLLIN, 0}};
        if (poll(waits, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the input, so that a stop wins over bytes that are also waiting.
        if (waits[1].revents != 0)
            return;
        const ssize_t count = read(input, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // The end of the input, or an input that cannot be read (closed): no more lines.
        if (count <= 0)
            break;
        lines.Add(buffer, static_cast<size_t>(count));
    }
    // Hands on a last line that has no line end. Only a terminal's end closes the console; after a
    // piped input has ended, the dialog runs on.
    lines.End();
    // Queued: the lines read before the end are sent first.
    if (inputIsTerminal)
        Post([this] { Close(); });
}

void ConsoleHost::Post(std::function<void()> task)
{
    // Notified under the lock: once Run sees the task or the close, the console may go at once.
    std::lock_guard<std::mutex> guard(lock);
    tasks.push_back(std::move(task));
    wake.notify_one();
}

// The flag stays set, so a Close that comes before Run still ends its loop at the first wait.
void ConsoleHost::Close()
{
    std::lock_guard<std::mutex> guard(lock);
    closing = true;
    wake.notify_one();
}

void ConsoleHost::SetCaption(const std::string& caption)
{
    WriteLine("Caption: " + caption);
}

void ConsoleHost::SetStatusText(const std::string& text)
{
    WriteLine("Status: " + text);
}

// Changes that follow each other within blinkWindow are reported once as blinking. With a window
// of 1000 ms, on at 0 writes "on", off at 300 writes "blinking", on at 600 is just recorded, and
// EndQuietBlinks writes "on" from 1600.
void ConsoleHost::SetLed(int led, Picture picture)
{
    const Clock::time_point now = Clock::now();
    auto [state, first] = leds.try_emplace(led);
    LedState& shown = state->second;
    const bool again = !first && shown.picture != picture && now - shown.changed < blinkWindow;
    // A repeated picture leaves the time of the last change alone, so it does not prolong a blink.
    if (!first && shown.picture == picture)
        return;
    shown.picture = picture;
    shown.changed = now;
    if (shown.blinking)
        return;
    if (again)
    {
        shown.blinking = true;
        WriteLine("LED " + std::to_string(led) + ": blinking");
        return;
    }
    WriteLed(led, picture);
}

void ConsoleHost::EndQuietBlinks()
{
    const Clock::time_point now = Clock::now();
    for (auto& [led, state] : leds)
    {
        if (state.blinking && now - state.changed >= blinkWindow)
        {
            state.blinking = false;
            WriteLed(led, state.picture);
        }
    }
}

// The earliest end among the blinking LEDs; empty when none blinks, and Run then waits without a
// time limit.
std::optional<ConsoleHost::Clock::time_point> ConsoleHost::NextBlinkEnd() const
{
    std::optional<Clock::time_point> next;
    for (const auto& [led, state] : leds)
        if (state.blinking && (!next || state.changed + blinkWindow < *next))
            next = state.changed + blinkWindow;
    return next;
}

void ConsoleHost::WriteLed(int led, Picture picture)
{
    WriteLine("LED " + std::to_string(led) + ": " + (picture == LED_ON ? "on" : "off"));
}

void ConsoleHost::SetStatusPicture(Picture picture)
{
    WriteLine("Status picture: " + std::to_string(static_cast<int>(picture)));
}

void ConsoleHost::ShowLanConnection(bool shown)
{
    WriteLine(std::string("LAN connection: ") + (shown ? "on" : "off"));
}

void ConsoleHost::SetWebLink(const std::string& url)
{
    WriteLine("Webserver Address: " + url);
}

void ConsoleHost::ShowHelp(const std::string& text)
{
    out << text << std::flush;
}

void ConsoleHost::ShowProblem(const std::string& text)
{
    err << "PelkoHost: " << text << std::endl;
}

void ConsoleHost::WriteLine(const std::string& line)
{
    out << line << std::endl;
}

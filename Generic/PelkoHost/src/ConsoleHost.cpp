#include "ConsoleHost.h"

#include "HostDialog.h"

#include <istream>
#include <ostream>
#include <string>
#include <thread>

ConsoleHost::ConsoleHost(std::istream& in, std::ostream& out, std::ostream& err, bool inputIsTerminal,
                         std::chrono::milliseconds blinkWindow)
    : in(in), out(out), err(err), inputIsTerminal(inputIsTerminal), blinkWindow(blinkWindow)
{
}

int ConsoleHost::Run(HostDialog& dialog)
{
    if (dialog.OnInitDialog() == HostDialog::EXIT_PROGRAM)
        return 0;
    // Detached: a read of the input cannot be interrupted, and the program may end while it waits.
    std::thread(
        [this, &dialog]
        {
            std::string line;
            while (std::getline(in, line))
                Post([&dialog, line] { dialog.SendLine(line); });
            if (inputIsTerminal)
                Close();
        })
        .detach();
    for (;;)
    {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> guard(lock);
            // While a LED blinks, the wait ends in time to show that it has stopped.
            wake.wait_for(guard, blinkWindow / 2, [this] { return closing || !tasks.empty(); });
            if (closing)
                break;
            if (!tasks.empty())
            {
                task = std::move(tasks.front());
                tasks.pop_front();
            }
        }
        if (task)
            task();
        EndQuietBlinks();
    }
    dialog.OnClose();
    return 0;
}

void ConsoleHost::Post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        tasks.push_back(std::move(task));
    }
    wake.notify_one();
}

void ConsoleHost::Close()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        closing = true;
    }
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

void ConsoleHost::SetLed(int led, Picture picture)
{
    const Clock::time_point now = Clock::now();
    auto [state, first] = leds.try_emplace(led);
    LedState& shown = state->second;
    const bool again = !first && shown.picture != picture && now - shown.changed < blinkWindow;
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

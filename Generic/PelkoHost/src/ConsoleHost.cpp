#include "ConsoleHost.h"

#include "HostDialog.h"

#include <istream>
#include <ostream>
#include <string>
#include <thread>

ConsoleHost::ConsoleHost(std::istream& in, std::ostream& out, std::ostream& err) : in(in), out(out), err(err) {}

int ConsoleHost::Run(HostDialog& dialog)
{
    if (dialog.OnInitDialog() == HostDialog::EXIT_PROGRAM)
        return 0;
    bool inputEnded = false;
    std::thread reader(
        [this, &dialog, &inputEnded]
        {
            std::string line;
            while (std::getline(in, line))
                Post([&dialog, line] { dialog.SendLine(line); });
            Post([&inputEnded] { inputEnded = true; });
        });
    while (!inputEnded)
    {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [this] { return !tasks.empty(); });
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        task();
    }
    reader.join();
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

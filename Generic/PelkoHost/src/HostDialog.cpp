#include "HostDialog.h"

#include "ColdStartFile.h"
#include "HostServices.h"
#include "HostView.h"

namespace
{
const char* const INITIALIZING_TEXT = "Initializing ...";

std::string Trimmed(const std::string& text)
{
    const char* const blanks = " \t\r\n";
    const size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// The beginning of the line that the history keeps: at most MAX_HISTORY_LINE bytes, never ending inside
// a UTF-8 sequence.
std::string HistoryEntry(const std::string& line)
{
    if (line.size() <= HostDialog::MAX_HISTORY_LINE)
        return line;
    size_t end = HostDialog::MAX_HISTORY_LINE;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    return line.substr(0, end);
}
}  // namespace

HostDialog::HostDialog(const HostCommandLine& commandLine, HostView& view, HostServices& services)
    : commandLine(commandLine), view(view), services(services)
{
}

HostDialog::InitResult HostDialog::OnInitDialog()
{
    for (const std::string& problem : commandLine.Problems())
        view.ShowProblem(problem);
    if (!commandLine.Title().empty())
        view.SetCaption(commandLine.Title());
    if (commandLine.HelpRequested())
    {
        view.ShowHelp(HostCommandLine::HelpText());
        return EXIT_PROGRAM;
    }
    view.SetWebLink(commandLine.WebUrl());
    if (!commandLine.RootFolder().empty())
    {
        std::string error;
        if (!services.SetRootFolder(commandLine.RootFolder(), error))
        {
            startRefusal = "Root folder " + commandLine.RootFolder() + " cannot be used: " + error;
            view.ShowProblem(startRefusal);
        }
    }
    if (commandLine.AutoStart())
        OnStart();
    return SHOW;
}

void HostDialog::OnStart()
{
    if (!view.GetCommandText().empty())
    {
        OnSendCommand();
        return;
    }
    if (view.IsColdStartTicked())
        RequestColdStart();
    if (runState == NOT_STARTED)
    {
        if (!startRefusal.empty())
        {
            view.SetStatusText(startRefusal);
            return;
        }
        view.BeginWait();
        view.SetStatusText(INITIALIZING_TEXT);
        services.StartFirmware();
        runState = RUNNING;
        view.EndWait();
    }
    else if (runState == FINISHED)
    {
        view.SetStatusText("Finished. Cannot start again.");
    }
}

void HostDialog::OnSendCommand()
{
    SendLine(view.GetCommandText());
    view.ClearCommandText();
}

void HostDialog::SendLine(const std::string& text)
{
    const std::string line = Trimmed(text);
    const std::string entry = HistoryEntry(line);
    if (!entry.empty() && (history.empty() || history.front() != entry))
    {
        history.insert(history.begin(), entry);
        view.InsertHistoryTop(entry);
        if (history.size() > MAX_HISTORY)
        {
            history.pop_back();
            view.RemoveOldestHistoryEntry();
        }
    }
    // An empty line too: the shell answers it as an unknown command.
    services.ExecuteShellLine(line);
}

void HostDialog::OnStop()
{
    if (runState != RUNNING)
        return;
    if (!services.IsDebuggerAttached())
    {
        services.EndProgram();
        return;
    }
    view.BeginWait();
    view.SetStatusText("Switching off ...");
    services.StopFirmware();
    runState = FINISHED;
    view.SetStatusText("Finished");
    services.ReportProcessesNotEnded();
    view.EndWait();
}

void HostDialog::OnClose()
{
    if (runState == RUNNING)
        OnStop();
}

void HostDialog::OnIndicator(HostIndicator indicator, int32_t value)
{
    switch (indicator)
    {
    case HostIndicator::LED1:
    case HostIndicator::LED2:
    case HostIndicator::LED3:
    case HostIndicator::LED4:
        view.SetLed(static_cast<int>(indicator), value != 0 ? HostView::LED_ON : HostView::LED_OFF);
        if (indicator == HostIndicator::LED3 && !commandLine.Title().empty())
            view.SetCaption(commandLine.Title());
        break;
    case HostIndicator::STARTED:
        view.SetStatusText(value != 0 ? "" : INITIALIZING_TEXT);
        break;
    case HostIndicator::STATUS_PICTURE:
    {
        static const HostView::Picture pictures[] = {HostView::STATUS_OFF, HostView::STATUS_A, HostView::STATUS_BOTH,
                                                     HostView::STATUS_B};
        if (value >= 0 && value <= 3)
            view.SetStatusPicture(pictures[value]);
        break;
    }
    case HostIndicator::LAN_CONNECTION:
        view.ShowLanConnection(value != 0);
        break;
    default:
        break;
    }
}

void HostDialog::RequestColdStart()
{
    std::string error;
    if (!ColdStartFile::RequestColdStart(ColdStartFile::PathIn(commandLine.ProgramFolder()), error))
        view.ShowProblem("Cold start not requested: " + error);
}

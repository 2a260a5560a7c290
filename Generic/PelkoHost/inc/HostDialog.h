#pragma once

#include "HostCommandLine.h"
#include "HostPostIndicator.h"

#include <cstdint>
#include <string>
#include <vector>

class HostServices;
class HostView;

// The logic of the host dialog, shared by the window and the console: the command line, START, STOP,
// the send line with its history, the cold-start request and the indicator posts of the firmware. It
// runs on the dialog's thread only; indicator posts reach it queued to that thread.
class HostDialog
{
public:
    // Run states.
    static constexpr int NOT_STARTED = 0;
    static constexpr int RUNNING = 1;
    static constexpr int FINISHED = 2;

    // Most lines the send-line history keeps; the oldest goes first.
    static constexpr size_t MAX_HISTORY = 100;
    // Most bytes of one line that the history keeps (the shell gets the whole line).
    static constexpr size_t MAX_HISTORY_LINE = 4096;

    // The window's own caption.
    static constexpr const char* CAPTION = "PC Kernora";

    // What OnInitDialog asks of the program.
    enum InitResult
    {
        SHOW,          // show the dialog
        EXIT_PROGRAM,  // "/?" was answered: end with code 0
    };

    HostDialog(const HostCommandLine& commandLine, HostView& view, HostServices& services);

    // Reads the command line into the dialog; presses START for "/AUTOSTART".
    InitResult OnInitDialog();
    // START: sends the command box's line instead when it holds text; else the cold-start request when
    // ticked, then the firmware start (once per run).
    void OnStart();
    // The send button: the command box's line to the debug shell and the history.
    void OnSendCommand();
    // A line for the debug shell typed elsewhere (the console); an empty line is passed on but not kept.
    void SendLine(const std::string& text);
    // STOP, in run state 1 only.
    void OnStop();
    // Closing the window: STOP while the firmware runs.
    void OnClose();
    // An indicator post of the firmware.
    void OnIndicator(HostIndicator indicator, int32_t value);

    int GetRunState() const { return runState; }
    const std::vector<std::string>& GetHistory() const { return history; }

private:
    void RequestColdStart();

    const HostCommandLine& commandLine;
    HostView& view;
    HostServices& services;
    int runState = NOT_STARTED;
    std::vector<std::string> history;
    // Why the firmware cannot start (a root folder that cannot be used); empty when it can.
    std::string startRefusal;
};

#pragma once

#include <string>

// What the host dialog's logic shows and reads: the window with its controls, or the console. Every
// call comes on the dialog's thread.
class HostView
{
public:
    // The pictures of the window.
    enum Picture
    {
        LED_ON = 129,
        LED_OFF = 130,
        STATUS_OFF = 131,     // status picture 0
        STATUS_A = 132,       // status picture 1
        STATUS_B = 133,       // status picture 3
        STATUS_BOTH = 134,    // status picture 2
        LAN_CONNECTION = 135,
    };

    virtual ~HostView() = default;

    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // led 1 to 4.
    virtual void SetLed(int led, Picture picture) = 0;
    virtual void SetStatusPicture(Picture picture) = 0;
    // Shows or hides the LAN-connection picture; its label is shown in both cases.
    virtual void ShowLanConnection(bool shown) = 0;
    virtual void SetWebLink(const std::string& url) = 0;
    // The help box of "/?".
    virtual void ShowHelp(const std::string& text) = 0;
    // A note on input that cannot be used as given.
    virtual void ShowProblem(const std::string& text) = 0;
    virtual void BeginWait() = 0;
    virtual void EndWait() = 0;

    // The dialog data.
    virtual std::string GetCommandText() = 0;
    virtual bool IsColdStartTicked() = 0;
    // Puts a line at the top of the command history.
    virtual void InsertHistoryTop(const std::string& line) = 0;
    // Drops the last line of the command history.
    virtual void RemoveOldestHistoryEntry() = 0;
    virtual void ClearCommandText() = 0;
};

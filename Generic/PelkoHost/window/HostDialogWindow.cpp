#include "HostWindow.h"

#include "HostDialog.h"
#include "HostIndicatorRelay.h"
#include "HostPictures.h"
#include "HostView.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdio>
#include <map>

namespace
{
// Control ids of the dialog.
enum
{
    ID_START = 1000,
    ID_STOP = 1001,
    ID_LED_1 = 1002,
    ID_COMMAND = 1008,
    ID_SEND = 1009,
    ID_STATUS_PICTURE = 1010,
    ID_STATUS_TEXT = 1011,
    ID_COLD_START = 1012,
    ID_LAN_LABEL = 1015,
    ID_LAN_PICTURE = 1016,
    ID_WEB_LINK = 1017,
    ID_ABOUT = 16,  // the "About" entry of the window's menu
};
constexpr int LED_COUNT = 4;
constexpr int WATCH_PERIOD_MS = 50;

// The "PC Kernora" window: the controls of the dialog; its logic is HostDialog.
class HostDialogWindow : public wxDialog, public HostView, public HostWindowInspector
{
public:
    HostDialogWindow(const HostCommandLine& commandLine, HostServices& services, HostWindowWatcher watcher)
        : wxDialog(nullptr, wxID_ANY, HostDialog::CAPTION, wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX),
          dialog(commandLine, *this, services), watcher(std::move(watcher)), watchTimer(this)
    {
        for (HostView::Picture picture : {LED_ON, LED_OFF, STATUS_OFF, STATUS_A, STATUS_B, STATUS_BOTH, LAN_CONNECTION})
            pictures[picture] = DrawHostPicture(picture);
        wxIcon icon;
        icon.CopyFromBitmap(DrawHostIcon());
        SetIcon(icon);
        BuildControls();
        Bind(wxEVT_CLOSE_WINDOW, &HostDialogWindow::OnCloseWindow, this);
        // A GTK dialog has no system menu: the window's context menu carries its "About" entry.
        Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
            wxMenu menu;
            menu.Append(ID_ABOUT, "About");
            PopupMenu(&menu);
        });
        Bind(wxEVT_MENU, [this](wxCommandEvent&) {
            wxMessageBox(wxString::FromUTF8(HostDialog::CAPTION), "About", wxOK | wxICON_INFORMATION, this);
        }, ID_ABOUT);
        if (this->watcher)
        {
            Bind(wxEVT_TIMER, [this](wxTimerEvent&) { this->watcher(*this); });
            watchTimer.Start(WATCH_PERIOD_MS);
        }
    }

    // Shows the window and runs the dialog's initialisation; false when the program is to end.
    bool Open()
    {
        HostIndicatorRelay::Install(
            [this](HostIndicator indicator, int32_t value)
            { CallAfter([this, indicator, value] { dialog.OnIndicator(indicator, value); }); });
        Show();
        if (dialog.OnInitDialog() == HostDialog::EXIT_PROGRAM)
        {
            Finish();
            return false;
        }
        return true;
    }

    // HostView
    void SetCaption(const std::string& caption) override { SetTitle(wxString::FromUTF8(caption)); }
    void SetStatusText(const std::string& text) override
    {
        statusText->SetLabel(wxString::FromUTF8(text));
        statusText->Update();
    }
    void SetLed(int led, Picture picture) override
    {
        if (led >= 1 && led <= LED_COUNT)
            leds[led - 1]->SetBitmap(pictures[picture]);
    }
    void SetStatusPicture(Picture picture) override { statusPicture->SetBitmap(pictures[picture]); }
    void ShowLanConnection(bool shown) override
    {
        lanLabel->Show();
        lanPicture->Show(shown);
        Layout();
    }
    void SetWebLink(const std::string& url) override
    {
        webLink->SetURL(wxString::FromUTF8(url));
        webLink->SetLabel(wxString::FromUTF8(url));
        Fit();
    }
    void ShowHelp(const std::string& text) override
    {
        wxMessageBox(wxString::FromUTF8(text), "help /?", wxOK | wxICON_INFORMATION, this);
    }
    void ShowProblem(const std::string& text) override
    {
        fprintf(stderr, "PelkoHost: %s\n", text.c_str());
    }
    void BeginWait() override { wxBeginBusyCursor(); }
    void EndWait() override { wxEndBusyCursor(); }
    std::string GetCommandText() override { return command->GetValue().utf8_string(); }
    bool IsColdStartTicked() override { return coldStart->GetValue(); }
    void InsertHistoryTop(const std::string& line) override { command->Insert(wxString::FromUTF8(line), 0); }
    void RemoveOldestHistoryEntry() override
    {
        if (command->GetCount() > 0)
            command->Delete(command->GetCount() - 1);
    }
    void ClearCommandText() override { command->SetValue(wxString()); }

    // HostWindowInspector
    std::string StatusText() const override { return statusText->GetLabel().utf8_string(); }
    std::string Caption() const override { return GetTitle().utf8_string(); }
    int RunState() const override { return dialog.GetRunState(); }
    void PressStart() override { dialog.OnStart(); }
    bool SaveScreenshot(const std::string& path) override
    {
        Raise();
        Update();
        const wxRect area = GetScreenRect();
        wxBitmap shot(area.GetWidth(), area.GetHeight(), 24);
        wxMemoryDC target(shot);
        wxScreenDC screen;
        const bool copied = target.Blit(0, 0, area.GetWidth(), area.GetHeight(), &screen, area.GetX(), area.GetY());
        target.SelectObject(wxNullBitmap);
        return copied && shot.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
    }
    void CloseWindow() override { Close(); }

private:
    void BuildControls()
    {
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);

        auto* buttons = new wxBoxSizer(wxVERTICAL);
        auto* start = new wxButton(this, ID_START, "START");
        start->SetDefault();
        buttons->Add(start, 0, wxEXPAND | wxBOTTOM, 4);
        buttons->Add(new wxButton(this, ID_STOP, "STOP"), 0, wxEXPAND);
        row->Add(buttons, 0, wxALL, 6);

        auto* coreStatus = new wxStaticBoxSizer(wxHORIZONTAL, this, "Core Status");
        for (int led = 0; led < LED_COUNT; ++led)
        {
            leds[led] = new wxStaticBitmap(coreStatus->GetStaticBox(), ID_LED_1 + led, pictures[LED_OFF]);
            coreStatus->Add(leds[led], 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
        }
        row->Add(coreStatus, 0, wxALL, 6);

        auto* status = new wxStaticBoxSizer(wxHORIZONTAL, this, "Status");
        statusPicture = new wxStaticBitmap(status->GetStaticBox(), ID_STATUS_PICTURE, pictures[STATUS_OFF]);
        status->Add(statusPicture, 0, wxALL, 4);
        row->Add(status, 0, wxALL, 6);
        top->Add(row);

        auto* commandRow = new wxBoxSizer(wxHORIZONTAL);
        command = new wxComboBox(this, ID_COMMAND, wxString(), wxDefaultPosition, wxSize(260, -1), 0, nullptr,
                                 wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
        commandRow->Add(command, 1, wxRIGHT, 4);
        commandRow->Add(new wxButton(this, ID_SEND, ">", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
        top->Add(commandRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

        statusText = new wxStaticText(this, ID_STATUS_TEXT, "Off", wxDefaultPosition, wxSize(260, -1),
                                      wxST_NO_AUTORESIZE);
        top->Add(statusText, 0, wxEXPAND | wxALL, 6);

        auto* bottom = new wxBoxSizer(wxHORIZONTAL);
        coldStart = new wxCheckBox(this, ID_COLD_START, "Cold Start");
        bottom->Add(coldStart, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
        lanLabel = new wxStaticText(this, ID_LAN_LABEL, "LAN connection");
        lanLabel->Hide();
        bottom->Add(lanLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        lanPicture = new wxStaticBitmap(this, ID_LAN_PICTURE, pictures[LAN_CONNECTION]);
        lanPicture->Hide();
        bottom->Add(lanPicture, 0, wxALIGN_CENTER_VERTICAL);
        top->Add(bottom, 0, wxALL, 6);

        webLink = new wxHyperlinkCtrl(this, ID_WEB_LINK, "Webserver Address", wxString());
        top->Add(webLink, 0, wxALL, 6);

        SetSizerAndFit(top);

        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { dialog.OnStart(); }, ID_START);
        Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { dialog.OnStart(); }, ID_COMMAND);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { dialog.OnStop(); }, ID_STOP);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { dialog.OnSendCommand(); }, ID_SEND);
    }

    void OnCloseWindow(wxCloseEvent&)
    {
        dialog.OnClose();
        Finish();
    }

    // Stops the posts to the window before it goes.
    void Finish()
    {
        watchTimer.Stop();
        HostIndicatorRelay::Remove();
        Destroy();
    }

    HostDialog dialog;
    HostWindowWatcher watcher;
    wxTimer watchTimer;
    std::map<HostView::Picture, wxBitmap> pictures;
    wxStaticBitmap* leds[LED_COUNT] = {};
    wxStaticBitmap* statusPicture = nullptr;
    wxComboBox* command = nullptr;
    wxStaticText* statusText = nullptr;
    wxCheckBox* coldStart = nullptr;
    wxStaticText* lanLabel = nullptr;
    wxStaticBitmap* lanPicture = nullptr;
    wxHyperlinkCtrl* webLink = nullptr;
};

// The application object of the window.
class HostWindowApp : public wxApp
{
public:
    HostWindowApp(const HostCommandLine& commandLine, HostServices& services, HostWindowWatcher watcher)
        : commandLine(commandLine), services(services), watcher(std::move(watcher))
    {
    }

    bool OnInit() override
    {
        wxImage::AddHandler(new wxPNGHandler());
        auto* window = new HostDialogWindow(commandLine, services, watcher);
        SetTopWindow(window);
        return window->Open();
    }

private:
    const HostCommandLine& commandLine;
    HostServices& services;
    HostWindowWatcher watcher;
};
}  // namespace

int RunHostWindow(int argc, char** argv, const HostCommandLine& commandLine, HostServices& services,
                  const HostWindowWatcher& watcher)
{
    wxApp::SetInstance(new HostWindowApp(commandLine, services, watcher));
    const int code = wxEntry(argc, argv);
    // "/?" ends the program from the dialog's initialisation, which wxWidgets reports as a failed start.
    return commandLine.HelpRequested() ? 0 : code;
}

void ShowHostWindowMessage(int argc, char** argv, const std::string& caption, const std::string& text)
{
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv))
    {
        fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxOK | wxICON_ERROR);
    wxEntryCleanup();
}

/*
 * Drives HostDialog through its handlers with a recording view and recording services in place of
 * a real window and firmware. The dialog's calls end up as text lines in two separate lists, one
 * per recorder, and the tests compare these lists with the expected order. What the user would
 * enter, such as command text or the cold start tick, is set directly on the view before a handler
 * is called. Most tests use no files; the cold start tests work in a folder of their own, because
 * the request is a real file there.
 */
#include "HostDialog.h"

#include "ColdStartFile.h"
#include "HostServices.h"
#include "HostView.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Records every call of the dialog as a line.
class RecordingView : public HostView
{
public:
    void SetCaption(const std::string& caption) override { calls.push_back("caption " + caption); }
    void SetStatusText(const std::string& text) override
    {
        // Kept besides the recorded line so that a test can ask for the latest text even after
        // Take() has emptied the list.
        status = text;
        calls.push_back("status " + text);
    }
    void SetLed(int led, Picture picture) override
    {
        // The picture is recorded as its number, which is what the indicator table compares.
        calls.push_back("led " + std::to_string(led) + " " + std::to_string(picture));
    }
    void SetStatusPicture(Picture picture) override { calls.push_back("picture " + std::to_string(picture)); }
    void ShowLanConnection(bool shown) override { calls.push_back(std::string("lan ") + (shown ? "shown" : "hidden")); }
    void SetWebLink(const std::string& url) override { calls.push_back("link " + url); }
    void ShowHelp(const std::string& text) override { calls.push_back("help " + text); }
    void ShowProblem(const std::string& text) override { calls.push_back("problem " + text); }
    void BeginWait() override { calls.push_back("wait"); }
    void EndWait() override { calls.push_back("end wait"); }
    std::string GetCommandText() override { return commandText; }
    bool IsColdStartTicked() override { return coldStart; }
    void InsertHistoryTop(const std::string& line) override { calls.push_back("history " + line); }
    void RemoveOldestHistoryEntry() override { calls.push_back("history drop"); }
    void ClearCommandText() override { commandText.clear(); }

    // Hands over the calls so far and leaves the list empty, so the next check sees just what came
    // after this one. The status field is not reset.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;
    std::string status = "Off";
    std::string commandText;
    bool coldStart = false;
};

// Nothing is started or stopped here; a call leaves a line and returns at once. The order between
// a view call and a service call is not recorded, since each recorder has its own list.
class RecordingServices : public HostServices
{
public:
    void StartFirmware() override { calls.push_back("start"); }
    void StopFirmware() override { calls.push_back("stop"); }
    void ExecuteShellLine(const std::string& line) override { calls.push_back("shell " + line); }
    bool IsDebuggerAttached() override { return debugger; }
    void EndProgram() override { calls.push_back("end program"); }
    void ReportProcessesNotEnded() override { calls.push_back("report"); }
    // The error text is set even on success, so a dialog that judged by the text instead of the
    // result would fail the tests with a usable root folder.
    bool SetRootFolder(const std::string& root, std::string& error) override
    {
        calls.push_back("root " + root);
        error = "refused";
        return rootUsable;
    }

    std::vector<std::string> calls;
    // With a debugger, a stop returns to the test and is followed by the report; without one the
    // dialog asks for the end of the program instead.
    bool debugger = true;
    bool rootUsable = true;
};

// The order of the members matters: they are constructed as declared, so the command line, view
// and services exist before the dialog that receives them, and they are destroyed after it.
struct Dialog
{
    explicit Dialog(const std::string& arguments, const std::string& program = "/opt/sim/PelkoHost")
        : commandLine(program, arguments, program), dialog(commandLine, view, services)
    {
    }
    HostCommandLine commandLine;
    RecordingView view;
    RecordingServices services;
    HostDialog dialog;
};

using Lines = std::vector<std::string>;
}  // namespace

// The root folder is set before the start. "sim" becomes "/opt/sim/sim/": the program's folder,
// the value and a closing slash. The state is RUNNING as soon as the start was requested, without
// the STARTED indicator.
TEST(HostDialogTest, InitShowsCaptionLinkAndRootThenAutoStarts)
{
    Dialog d("/TITLE Bench 2 /ROOTDIR sim /AUTOSTART");
    EXPECT_EQ(HostDialog::SHOW, d.dialog.OnInitDialog());
    EXPECT_EQ((Lines{"caption Bench 2", "link http://localhost:80/", "wait", "status Initializing ...", "end wait"}),
              d.view.Take());
    EXPECT_EQ((Lines{"root /opt/sim/sim/", "start"}), d.services.calls);
    EXPECT_EQ(HostDialog::RUNNING, d.dialog.GetRunState());
}

// Help takes precedence over the auto start: neither caption nor link is set and no service is
// called.
TEST(HostDialogTest, HelpEndsTheProgram)
{
    Dialog d("/? /AUTOSTART");
    EXPECT_EQ(HostDialog::EXIT_PROGRAM, d.dialog.OnInitDialog());
    EXPECT_EQ((Lines{std::string("help ") + HostCommandLine::HelpText()}), d.view.Take());
    EXPECT_TRUE(d.services.calls.empty());
}

TEST(HostDialogTest, BadValuesAreReportedAndDoNotStop)
{
    Dialog d("/TITLE /WEBPORT x");
    EXPECT_EQ(HostDialog::SHOW, d.dialog.OnInitDialog());
    const Lines calls = d.view.Take();
    ASSERT_EQ(3u, calls.size());
    // rfind with position 0 tests for a prefix, so the rest of the wording may change. The
    // problems come before the link, in the order of the options.
    EXPECT_EQ(0u, calls[0].rfind("problem /TITLE", 0));
    EXPECT_EQ(0u, calls[1].rfind("problem /WEBPORT x", 0));
    EXPECT_EQ("link http://localhost:80/", calls[2]);
}

// A root folder that cannot be made is reported, and START says so instead of starting.
TEST(HostDialogTest, UnusableRootFolderRefusesStart)
{
    Dialog d("/ROOTDIR /proc/none");
    d.services.rootUsable = false;
    d.dialog.OnInitDialog();
    d.view.Take();
    d.dialog.OnStart();
    // A single "root" line shows that the folder is tried during the initialisation and not again
    // by START, which goes by the remembered refusal.
    EXPECT_EQ((Lines{"root /proc/none/"}), d.services.calls);
    EXPECT_EQ("Root folder /proc/none/ cannot be used: refused", d.view.status);
    EXPECT_EQ(HostDialog::NOT_STARTED, d.dialog.GetRunState());
}

// Walks through one whole run. The second OnStart and the second OnStop leave no service call, and
// the OnStart after the stop changes just the status text, because a finished run cannot be
// started again in the same program.
TEST(HostDialogTest, StartOncePerRunAndOrderlyStopWithDebugger)
{
    Dialog d("");
    d.dialog.OnInitDialog();
    d.view.Take();
    d.dialog.OnStart();
    EXPECT_EQ("Initializing ...", d.view.status);
    d.dialog.OnIndicator(HostIndicator::STARTED, 1);
    EXPECT_EQ("", d.view.status);
    d.dialog.OnStart();  // running: nothing
    d.dialog.OnStop();
    EXPECT_EQ(HostDialog::FINISHED, d.dialog.GetRunState());
    d.dialog.OnStart();
    d.dialog.OnStop();  // finished: nothing
    EXPECT_EQ((Lines{"start", "stop", "report"}), d.services.calls);
    EXPECT_EQ((Lines{"wait", "status Initializing ...", "end wait", "status ", "wait", "status Switching off ...",
                     "status Finished", "end wait", "status Finished. Cannot start again."}),
              d.view.Take());
}

TEST(HostDialogTest, StopWithoutDebuggerEndsTheProgram)
{
    Dialog d("");
    d.services.debugger = false;
    d.dialog.OnStop();  // not running: nothing
    d.dialog.OnStart();
    d.dialog.OnClose();
    // No "stop" line appears: without a debugger, closing a running dialog goes straight to ending
    // the program.
    EXPECT_EQ((Lines{"start", "end program"}), d.services.calls);
}

TEST(HostDialogTest, CloseBeforeStartDoesNothing)
{
    Dialog d("");
    d.dialog.OnClose();
    EXPECT_TRUE(d.services.calls.empty());
}

// The text is trimmed at both ends before it is sent, and the field is emptied afterwards, so that
// the next START is a real one.
TEST(HostDialogTest, StartWithCommandTextSendsItInstead)
{
    Dialog d("");
    d.view.commandText = "  flist\t\n";
    d.dialog.OnStart();
    EXPECT_EQ((Lines{"shell flist"}), d.services.calls);
    EXPECT_EQ("", d.view.commandText);
    EXPECT_EQ(HostDialog::NOT_STARTED, d.dialog.GetRunState());
}

TEST(HostDialogTest, HistoryKeepsNewLinesOnTop)
{
    Dialog d("");
    for (const char* line : {"a", " a ", "b", "a", "   "})
    {
        d.view.commandText = line;
        d.dialog.OnSendCommand();
    }
    // A line is compared with the newest entry only, after trimming: " a " equals the "a" on top
    // and is not added, but the last "a" is, since "b" is on top by then.
    EXPECT_EQ((Lines{"a", "b", "a"}), d.dialog.GetHistory());
    // The blank line goes to the shell, which answers it as an unknown command, but not into the history.
    EXPECT_EQ((Lines{"shell a", "shell a", "shell b", "shell a", "shell "}), d.services.calls);
    EXPECT_EQ((Lines{"history a", "history b", "history a"}), d.view.Take());
}

TEST(HostDialogTest, HistoryKeepsTheNewestHundredLines)
{
    Dialog d("");
    // Two lines more than the limit are sent, numbered from 0, so "0" and "1" drop out and "2" is
    // the oldest one left.
    for (size_t line = 0; line < HostDialog::MAX_HISTORY + 2; ++line)
        d.dialog.SendLine(std::to_string(line));
    const Lines& history = d.dialog.GetHistory();
    ASSERT_EQ(HostDialog::MAX_HISTORY, history.size());
    EXPECT_EQ(std::to_string(HostDialog::MAX_HISTORY + 1), history.front());
    EXPECT_EQ("2", history.back());
    const Lines calls = d.view.Take();
    EXPECT_EQ(2, std::count(calls.begin(), calls.end(), "history drop"));
    // The new line is inserted before the oldest is removed, so the view's list briefly holds one
    // entry more than the limit.
    EXPECT_EQ("history drop", calls.back());
}

TEST(HostDialogTest, HistoryKeepsOnlyTheBeginningOfALongLineAndTheShellGetsItWhole)
{
    const std::string limit(HostDialog::MAX_HISTORY_LINE, 'a');
    // The limit counts bytes, but a character is not split. In the third case the two-byte
    // character would take up the last byte and one beyond it, so it is left out whole and the
    // entry is one byte short. In the fourth it ends exactly at the limit and stays, and just the
    // "z" is cut.
    const struct
    {
        const char* name;
        std::string line;
        std::string kept;
    } cases[] = {
        {"a line of the limit", limit, limit},
        {"a longer line", limit + "bcd", limit},
        {"a two-byte character across the limit", limit.substr(1) + "\xC3\xA4z", limit.substr(1)},
        {"a two-byte character ending at the limit", limit.substr(2) + "\xC3\xA4z", limit.substr(2) + "\xC3\xA4"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Dialog d("");
        d.dialog.SendLine(c.line);
        EXPECT_EQ((Lines{c.kept}), d.dialog.GetHistory());
        EXPECT_EQ((Lines{"history " + c.kept}), d.view.Take());
        EXPECT_EQ((Lines{"shell " + c.line}), d.services.calls);
    }
}

TEST(HostDialogTest, IndicatorTable)
{
    const struct
    {
        // A plain int, cast at the call, so that numbers without a meaning to the dialog (0, 9,
        // 1124) can be passed too; they must cause no call.
        int indicator;
        // For the LEDs any value but 0 selects the same picture, as the 5 of LED 3 shows.
        // Indicator 7 knows the values 0 to 3, and their pictures do not follow in numerical
        // order: 2 gives 134 and 3 gives 133.
        int32_t value;
        Lines calls;
    } cases[] = {
        {1, 1, {"led 1 129"}},
        {2, 0, {"led 2 130"}},
        {3, 5, {"led 3 129", "caption Rig"}},
        {4, 0, {"led 4 130"}},
        {5, 1, {}},
        {6, 0, {"status Initializing ..."}},
        {6, 1, {"status "}},
        {7, 0, {"picture 131"}},
        {7, 1, {"picture 132"}},
        {7, 2, {"picture 134"}},
        {7, 3, {"picture 133"}},
        {7, 4, {}},
        {7, -1, {}},
        {8, 1, {"lan shown"}},
        {8, 0, {"lan hidden"}},
        {0, 1, {}},
        {9, 1, {}},
        {1124, 1, {}},
    };
    Dialog d("/TITLE Rig");
    for (const auto& c : cases)
    {
        // One dialog serves all rows; Take() empties the list after each, so a row sees its own
        // calls only.
        d.dialog.OnIndicator(static_cast<HostIndicator>(c.indicator), c.value);
        EXPECT_EQ(c.calls, d.view.Take()) << c.indicator << " " << c.value;
    }
    // Without a caption from the command line, indicator 3 leaves the caption alone.
    Dialog plain("");
    plain.dialog.OnIndicator(HostIndicator::LED3, 1);
    EXPECT_EQ((Lines{"led 3 129"}), plain.view.Take());
}

TEST(HostDialogTest, ColdStartTickedRewritesFileOnEveryStart)
{
    TestFolder folder("HostDialogColdStart");
    const std::string program = folder.Path() + "/PelkoHost";
    // The folder must be there before the cold start file can be written; the next test leaves it
    // out to make the writing fail.
    std::filesystem::create_directories(folder.Path() + "/FLASH");
    const std::string file = ColdStartFile::PathIn(folder.Path());
    TestFolder::Write(file, "ColdStart\nfalse\n");
    Dialog d("", program);
    d.view.coldStart = true;
    d.dialog.OnStart();
    EXPECT_EQ("ColdStart\ntrue\n", TestFolder::Read(file));
    d.dialog.OnStop();
    TestFolder::Write(file, "ColdStart\nfalse\n");
    // The run is finished here and this start is refused, yet the file is rewritten: the tick is
    // handled before the run state is looked at.
    d.dialog.OnStart();
    EXPECT_EQ("ColdStart\ntrue\n", TestFolder::Read(file));
    EXPECT_EQ("Finished. Cannot start again.", d.view.status);
}

TEST(HostDialogTest, ColdStartThatCannotBeWrittenIsReportedAndStartGoesOn)
{
    TestFolder folder("HostDialogColdStartFails");
    Dialog d("", folder.Path() + "/PelkoHost");
    d.view.coldStart = true;
    d.dialog.OnStart();
    const Lines calls = d.view.Take();
    ASSERT_FALSE(calls.empty());
    // The problem is the first call, ahead of the wait and status calls, and the firmware is
    // started all the same.
    EXPECT_EQ(0u, calls[0].rfind("problem Cold start not requested: ", 0)) << calls[0];
    EXPECT_EQ((Lines{"start"}), d.services.calls);
}

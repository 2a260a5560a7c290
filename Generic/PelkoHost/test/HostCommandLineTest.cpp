/*
 * Feeds argument strings to HostCommandLine and checks what its getters return, without a dialog
 * or a running simulator. A table covers title, help, auto start, web address, root folder and the
 * number of problems for one string at a time. Separate tests cover the program path, the bare
 * root folder word and the help text. Each object is built from a fixed string and then just read,
 * so the cases share no changing state and can run in any order.
 */
#include "HostCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Its folder, /opt/sim/bin, is the prefix that the relative root folders in the table are expected
// to get.
const std::string PROGRAM = "/opt/sim/bin/PelkoHost";
}  // namespace

TEST(HostCommandLineTest, ReadsEveryOption)
{
    // Each row states the full result, so an option that disturbs another one shows up too:
    // "/TITLE /AUTOSTART" must leave the title empty, count one problem and still set the auto
    // start.
    const struct
    {
        std::string arguments;
        std::string title;
        bool help;
        bool autoStart;
        // The address wins over the host name when both are given, and localhost and port 80 fill
        // in what is missing. A port that is no number, 0 or 70000 falls back to 80 and counts as
        // a problem, while "/WEBPORT" without a value falls back silently.
        std::string url;
        // A value may itself begin with a slash here: "/ROOTDIR /var/sim" gives "/var/sim/" and is
        // not taken for a missing value. The result ends in a slash, and ".." is kept as written.
        std::string root;
        // Just the number is compared; how the texts begin is checked with the dialog.
        size_t problems;
    } cases[] = {
        {"", "", false, false, "http://localhost:80/", "", 0},
        // Options in any case; the caption of two words ends before the blank of the next option.
        {"/title My Box /autostart", "My Box", false, true, "http://localhost:80/", "", 0},
        {"/TITLE Lab 3", "Lab 3", false, false, "http://localhost:80/", "", 0},
        {"/TITLE", "", false, false, "http://localhost:80/", "", 1},
        {"/TITLE /AUTOSTART", "", false, true, "http://localhost:80/", "", 1},
        {"/?", "", true, false, "http://localhost:80/", "", 0},
        {"/AUTOSTART /?", "", true, true, "http://localhost:80/", "", 0},
        {"/IPADDR 10.0.0.5 /HOSTNAME box /WEBPORT 8080", "", false, false, "http://10.0.0.5:8080/", "", 0},
        {"/hostname box", "", false, false, "http://box:80/", "", 0},
        {"/IPADDR", "", false, false, "http://localhost:80/", "", 0},
        {"/WEBPORT http", "", false, false, "http://localhost:80/", "", 1},
        {"/WEBPORT 70000", "", false, false, "http://localhost:80/", "", 1},
        {"/WEBPORT 0", "", false, false, "http://localhost:80/", "", 1},
        {"/WEBPORT", "", false, false, "http://localhost:80/", "", 0},
        // Relative root folders lie in the program's folder; absolute ones are taken as given.
        {"/ROOTDIR sim1", "", false, false, "http://localhost:80/", "/opt/sim/bin/sim1/", 0},
        {"/ROOTDIR ../data/a", "", false, false, "http://localhost:80/", "/opt/sim/bin/../data/a/", 0},
        {"/ROOTDIR /var/sim", "", false, false, "http://localhost:80/", "/var/sim/", 0},
        {"/ROOTDIR", "", false, false, "http://localhost:80/", "", 1},
        // Only the exact word names the root folder.
        {"/rootdir sim1", "", false, false, "http://localhost:80/", "", 0},
        // Unknown options are ignored.
        {"/NOCAP /SERIAL AB12345678 /PIPE p /SLAVE P5112K:1 /WEBDIR w /FOO", "", false, false,
         "http://localhost:80/", "", 0},
    };
    for (const auto& c : cases)
    {
        const HostCommandLine line(PROGRAM, c.arguments, PROGRAM);
        // The argument string is appended to each check because the rows have no other name in a
        // failure.
        EXPECT_EQ(c.title, line.Title()) << c.arguments;
        EXPECT_EQ(c.help, line.HelpRequested()) << c.arguments;
        EXPECT_EQ(c.autoStart, line.AutoStart()) << c.arguments;
        EXPECT_EQ(c.url, line.WebUrl()) << c.arguments;
        EXPECT_EQ(c.root, line.RootFolder()) << c.arguments;
        EXPECT_EQ(c.problems, line.Problems().size()) << c.arguments;
    }
}

// The program path is a "/" path on this host: its letters never count as options.
TEST(HostCommandLineTest, ProgramPathIsNotSearched)
{
    const std::string program = "/home/user/autostart/TITLE/PelkoHost";
    const HostCommandLine line(program, "", program);
    EXPECT_FALSE(line.AutoStart());
    EXPECT_EQ("", line.Title());
    EXPECT_EQ("/home/user/autostart/TITLE", line.ProgramFolder());
}

// The word alone decides: a bare "/ROOTDIR" yields an empty root folder and a problem in the table
// above, yet still counts here.
TEST(HostCommandLineTest, RootDirWordTurnsLockOffEvenWithoutFolder)
{
    EXPECT_TRUE(HostCommandLine(PROGRAM, "/ROOTDIR", PROGRAM).HasRootDirWord());
    EXPECT_TRUE(HostCommandLine(PROGRAM, "/ROOTDIR x", PROGRAM).HasRootDirWord());
    EXPECT_FALSE(HostCommandLine(PROGRAM, "/TITLE x", PROGRAM).HasRootDirWord());
}

TEST(HostCommandLineTest, HelpTextIsExact)
{
    // The literals join into one string, so a changed blank or line end fails the test. Wrapping
    // them in std::string makes the comparison go by content, not by pointer.
    EXPECT_EQ(std::string("command line options:\n"
                          "   /?                         - show this help screen\n"
                          "   /TITLE <windowCaption>     - window caption of simulator\n"
                          "   /AUTOSTART                 - automatically start simulator\n"
                          "   /NOCAP                     - disable CAP functionality\n"
                          "   /SERIAL   <serial number>  - serial number to use\n"
                          "   /IPADDR   <ip address>     - ip address in dotted notation\n"
                          "   /HOSTNAME <host name>      - host name for this simulator\n"
                          "   /ROOTDIR <root directory>  - file system root directory\n"
                          "   /PIPE <pipe name>          - name of VirtualCanPipe\n"
                          "   /SLAVE <type:serial>       - start slave of type with serial\n"
                          "   /WEBDIR <web directory>    - web sources root directory\n"
                          "   /WEBPORT <port number>     - web port number, default is 80\n"),
              HostCommandLine::HelpText());
}

#include "FwUpdateTestSupport.h"

#include <filesystem>
#include <map>

#include "FwUpdateSuperuserSig.h"

namespace
{
class FwUpdateProcTest : public FwUpdateFixture
{
protected:
    const FileSystemTestRoot& Root() const { return server.root; }
};

// The content of a file that does not exist.
const std::string MISSING = "(missing)";

const std::string RESIDENT_BINARY = "#RESIDENT,BIN,START=0,LEN=4,REV=R.02,BLDN=9,TARGET=LC,FEATURE=R1#";
} // namespace

TEST_F(FwUpdateProcTest, ImagesGiveTheSameResultWhereverAPieceEnds)
{
    struct Case
    {
        std::string image;
        std::vector<Report> reports;
        std::map<std::string, std::string> files;  // below the root
    };
    const std::vector<Case> cases = {
        {"#END#", {}, {{"FLASH/x.txt", "old"}}},
        {"junk#FILE,FILENAME=dir/a.txt,FILELENGTH=5#he#lo trailing#END#",
         {{2, 0}, {0, 0}},
         {{"FLASH/dir/a.txt", "he#lo"}}},
        {"#FILE,FILENAME=x.txt,FILELENGTH=0#", {{2, 0}, {0, 0}}, {{"FLASH/x.txt", ""}}},
        {RESIDENT_BINARY + "abcd#END#", {{2, 0}, {3, 0}, {0, 0}}, {}},
        {"#bibop,bin,start=0x100,len=3#x#z#END#", {{1, 0}, {2, 0}, {3, 0}, {0, 0}}, {}},
        {"#EXT,TYPE=OTHER,LENGTH=3#a#b#FILE,DELETE=x.txt#",
         {{2, 0}, {0, 0}, {1, 0}, {0, 0}},
         {{"FLASH/x.txt", MISSING}}},
        {"#EXT,TYPE=WEBS,LENGTH=2#ab", {{2, 0}, {0, 0}}, {}},
        // Lower-case words are no trailer and no file section: a local section for the running main
        // firmware.
        {"#end##FILE,DELETE=x.txt#", {{4, 5}}, {{"FLASH/x.txt", "old"}}},
        {"#file,FILENAME=y.txt,FILELENGTH=1#y", {{4, 5}}, {{"FLASH/y.txt", MISSING}}},
        {"#FILE,FILENAME=../y.txt,FILELENGTH=1#y#FILE,DELETE=x.txt#",
         {{4, 4}},
         {{"y.txt", MISSING}, {"FLASH/x.txt", "old"}}},
        {"#FILE,FILENAME=q.txt#", {{4, 1}}, {{"FLASH/q.txt", MISSING}}},
        // A length beyond 32 bits is refused as a missing one.
        {"#FILE,FILENAME=q.txt,FILELENGTH=-1#q", {{4, 1}}, {{"FLASH/q.txt", MISSING}}},
        {"#FILE,FILENAME=q.txt,FILELENGTH=99999999999999999999999#q", {{4, 1}}, {{"FLASH/q.txt", MISSING}}},
        {"#EXT,TYPE=OTHER,LENGTH=4294967296#", {{4, 1}}, {}},
        {"#EXT,TYPE=OTHER#", {{4, 1}}, {}},
        {"#BIBOP,START=0,LEN=1#", {{4, 10}}, {}},
        // The simulated device has no type in its identity.
        {"#BIBOP,BIN,TYPE=P5126,START=0,LEN=1#", {{4, 7}}, {}},
    };
    for (const Case& c : cases)
    {
        for (size_t split = 0; split <= c.image.size(); ++split)
        {
            std::filesystem::remove_all(Root().Host("FLASH"));
            Root().Write("FLASH/x.txt", "old");
            std::filesystem::create_directories(Root().Host("FLASH/dir"));
            block.Run([&] { handle->sendReset(); });
            Feed({c.image.substr(0, split), c.image.substr(split)});
            std::vector<Report> expected = {{0, 0}};
            expected.insert(expected.end(), c.reports.begin(), c.reports.end());
            EXPECT_EQ(Reports(), expected) << c.image << " split at " << split;
            for (const auto& [file, content] : c.files)
            {
                EXPECT_EQ(Root().HostExists(file) ? Root().Read(file) : MISSING, content)
                    << c.image << " " << file << " split at " << split;
            }
            EXPECT_FALSE(Root().HostExists("FLASH/dir/a.txt.tmp"));
        }
    }
}

TEST_F(FwUpdateProcTest, ALocalSectionWaitsForItsEraseAndDropsEveryLaterPieceUntilAReset)
{
    Feed({"#RESIDENT,TARGET=LC,FEATURE=R1,REV=R.09,BLDN=3#:1000", "0000"});
    EXPECT_EQ(Reports(), (std::vector<Report>{{1, 0}, {2, 0}, {3, 0}, {0, 0}, {3, 0}, {0, 0}}));
    EXPECT_EQ(Waits(), std::vector<uint32_t>{FwUpdateProc::ERASE_WAIT_MS});
    Feed({"#FILE,FILENAME=a.txt,FILELENGTH=1#a"});
    EXPECT_EQ(Reports(), (std::vector<Report>{{3, 0}, {0, 0}}));
    EXPECT_FALSE(Root().HostExists("FLASH/a.txt"));
    block.Run([&] { handle->sendReset(); });
    Feed({"#FILE,FILENAME=a.txt,FILELENGTH=1#a"});
    EXPECT_EQ(Reports(), (std::vector<Report>{{0, 0}, {2, 0}, {0, 0}}));
    EXPECT_EQ(Root().Read("FLASH/a.txt"), "a");
}

TEST_F(FwUpdateProcTest, AnInfoOnlySectionIsCheckedButNeitherWaitsNorTakesItsPayload)
{
    Feed({"#INFOONLY,RESIDENT,TARGET=LC,FEATURE=R1,REV=R.09,BLDN=3#payload#FILE,FILENAME=i.txt,FILELENGTH=1#i"});
    EXPECT_EQ(Reports(), (std::vector<Report>{{2, 0}, {0, 0}}));
    EXPECT_TRUE(Waits().empty());
    EXPECT_EQ(Root().Read("FLASH/i.txt"), "i");
    Feed({"#INFOONLY,RESIDENT,TARGET=XX,REV=R.09,BLDN=3#"});
    EXPECT_EQ(Reports(), (std::vector<Report>{{4, 7}}));
}

TEST_F(FwUpdateProcTest, SectionsAreCheckedAgainstTheModule)
{
    const std::vector<Report> binaryAccepted = {{2, 0}, {3, 0}, {0, 0}};
    const std::vector<Report> localAccepted = {{1, 0}, {2, 0}};
    struct Case
    {
        int superuser;
        const char* header;
        std::vector<Report> reports;
    };
    const std::vector<Case> cases = {
        // Binary sections of no bytes: accepted ones end at once.
        {0, "MAIN,BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=LC,TYPE=P5112K,FEATURE=M1", {{4, 5}}},
        {2, "MAIN,BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=LC,TYPE=P5112K,FEATURE=M1", binaryAccepted},
        {2, "MAIN,BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=LC,FEATURE=M1", {{4, 1}}},
        {2, "MAIN,BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=LC,TYPE=P9999K,FEATURE=M1", {{4, 7}}},
        {1, "RESIDENT,BIN,START=0,LEN=0,REV=A,BLDN=1", binaryAccepted},
        {0, "RESIDENT,BIN,SUPER,START=0,LEN=0,REV=A,BLDN=1", binaryAccepted},
        {0, "RESIDENT,BIN,START=0,LEN=0,REV=A,BLDN=1", {{4, 1}}},
        {0, "RESIDENT,BIN,START=0,LEN=0,BLDN=1,TARGET=LC,FEATURE=R1", {{4, 1}}},
        {0, "BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=LC", {{4, 1}}},
        {0, "RESIDENT,BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=XX,FEATURE=R1", {{4, 7}}},
        {0, "RESIDENT,BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=LC,FEATURE=R2", {{4, 8}}},
        {0, "RESIDENT,BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=LC,FEATURE=R1,REQUIREMENT=F3", {{4, 8}}},
        {0, "RESIDENT,BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=LC,FEATURE=R1,REQUIREMENT=F1", binaryAccepted},
        {0, "RESIDENT,BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=LC,FEATURE=R1,REJECTION=", {{4, 8}}},
        {0, "RESIDENT,BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=LC,FEATURE=R1,REJECTION=F2", {{4, 8}}},
        {0, "RESIDENT,BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=LC,FEATURE=R1,REJECTION=F1 F3", binaryAccepted},
        // A boot loader reports no finishing state.
        {0, "BOOT,BIN,START=0,LEN=0,REV=A,BLDN=1,TARGET=LC,FEATURE=R1", {{2, 0}, {0, 0}}},
        // Local (hexadecimal) sections.
        {0, "TARGET=LC,TYPE=P5112K,FEATURE=M1,REV=A,BLDN=1", {{4, 5}}},
        {2, "TARGET=LC,TYPE=P5112K,FEATURE=M1,REV=A,BLDN=1", localAccepted},
        {2, "TARGET=LC,FEATURE=M1,REV=A,BLDN=1", {{4, 7}}},
        {0, "SUPER,REV=A,BLDN=1", localAccepted},
        {1, "REV=A,BLDN=1", localAccepted},
        {0, "RESIDENT,FEATURE=R1,REV=A,BLDN=1", {{4, 7}}},
        {0, "RESIDENT,TARGET=LC,TYPE=P9999K,FEATURE=R1,REV=A,BLDN=1", {{4, 7}}},
        {0, "RESIDENT,TARGET=LC,TYPE=IGNORE,FEATURE=R1,REV=A,BLDN=1", localAccepted},
        {0, "RESIDENT,TARGET=LC,FEATURE=R1,REV=A", {{4, 1}}},
        {0, "RESIDENT,TARGET=LC,REV=A,BLDN=1", {{4, 8}}},
        {0, "RESIDENT,TARGET=LC,FEATURE=R1,REQUIREMENT=F1:F2,REJECTION=F9,REV=A,BLDN=1", localAccepted},
    };
    for (const Case& c : cases)
    {
        block.Run([&] {
            handle->sendReset();
            OSUtil::Send(new FwUpdateSuperuserSig(c.superuser), handle->getPid());
        });
        Feed({std::string("#") + c.header + "#"});
        std::vector<Report> expected = {{0, 0}};
        expected.insert(expected.end(), c.reports.begin(), c.reports.end());
        EXPECT_EQ(Reports(), expected) << c.superuser << " " << c.header;
    }
}

TEST_F(FwUpdateProcTest, ABinarySectionOfTheOtherFirmwareRecordsItsRevision)
{
    Feed({RESIDENT_BINARY + "ab", "cd"});
    EXPECT_EQ(Reports(), (std::vector<Report>{{2, 0}, {3, 0}, {0, 0}}));
    EXPECT_EQ(Waits(), (std::vector<uint32_t>{FwUpdateProc::PIECE_WAIT_MS, FwUpdateProc::PIECE_WAIT_MS}));
    block.Run([] {
        EXPECT_EQ(VersionInfo::GetOtherRevision(), "R.02");
        EXPECT_EQ(VersionInfo::GetOtherBuildNo(), "9");
    });
}

TEST_F(FwUpdateProcTest, TheStepsOfTheSectionsAreTraced)
{
    const std::string copied = "FwUpdProc: Copy file: " + Root().Host("FLASH/t.txt");
    EXPECT_EQ(TracedFeed({"#FILE,FILENAME=t.txt,FILELENGTH=2#o", "k"}),
              (std::vector<std::string>{"FwUpdProc: #FILE,FILENAME=t.txt,FILELENGTH=2#", copied,
                                        "FwUpdProc: new state 2, error 0", "FwUpdProc: new state 0, error 0",
                                        "FwUpdProc: file written"}));
    EXPECT_EQ(TracedFeed({"#bibop,bin,erase,start=10,len=1#x"}),
              (std::vector<std::string>{
                  "FwUpdProc: #bibop,bin,erase,start=10,len=1#", "FwUpdProc: binary data", "FwUpdProc: erase",
                  "FwUpdProc: do not validate", "FwUpdProc: no fw type", "FwUpdProc: start address 16",
                  "FwUpdProc: length 1", "FwUpdProc: new state 1, error 0", "FwUpdProc: new state 2, error 0",
                  "FwUpdProc: new state 3, error 0", "FwUpdProc: new state 0, error 0", "FwUpdProc: undef"}));
    EXPECT_EQ(TracedFeed({"#RESIDENT,TARGET=LC,TYPE=IGNORE,FEATURE=R1,REQUIREMENT=F1,REJECTION=F9,REV=A,BLDN=1#"}),
              (std::vector<std::string>{"FwUpdProc: #RESIDENT,TARGET=LC,TYPE=IGNORE,FEATURE=R1,REQUIREMENT=F1,"
                                        "REJECTION=F9,REV=A,BLDN=1#",
                                        "FwUpdProc: local download", "FwUpdProc: hex data",
                                        "FwUpdProc: fw is resident", "FwUpdProc: fw is target type: LC",
                                        "FwUpdProc: target type match", "FwUpdProc: fw is module type: IGNORE",
                                        "FwUpdProc: ignoring module type", "FwUpdProc: fw has features",
                                        "FwUpdProc: fw features match board requirements",
                                        "FwUpdProc: fw has requirements",
                                        "FwUpdProc: board features match fw requirements",
                                        "FwUpdProc: fw has rejections", "FwUpdProc: board has no rejected features",
                                        "FwUpdProc: new state 1, error 0", "FwUpdProc: new state 2, error 0"}));
    // The reset is handled on the update process's own thread: once its report of the idle state has
    // come, what it traces is done, and stays out of the next collection.
    (void)Reports();
    block.Run([&] { handle->sendReset(); });
    EXPECT_TRUE(WaitUntil([&] { return collector.Has({0, 0}); }));
    EXPECT_EQ(TracedFeed({"#EXT,TYPE=WEBS,LENGTH=2#ab#end#"}),
              (std::vector<std::string>{"FwUpdProc: #EXT,TYPE=WEBS,LENGTH=2#", "FwUpdProc: new state 2, error 0",
                                        "FwUpdProc: skip webs section 2 bytes", "FwUpdProc: new state 0, error 0",
                                        "FwUpdProc: undef", "FwUpdProc: #end#", "FwUpdProc: local download",
                                        "FwUpdProc: hex data", "FwUpdProc: fw is main",
                                        "FwUpdProc: update of running system not allowed!",
                                        "FwUpdProc: new state 4, error 5"}));
}

TEST_F(FwUpdateProcTest, DeletionsStayInTheirDriveFolder)
{
    Root().Write("FLASH/sub/deep/y.txt", "y");
    Root().Write("FLASH/ro.txt", "r");
    std::filesystem::permissions(Root().Host("FLASH/ro.txt"), std::filesystem::perms::owner_read);
    Root().Write("FLASH/logs/a.log", "a");
    Root().Write("FLASH/logs/b.LOG", "b");
    Root().Write("FLASH/logs/c.txt", "c");
    Root().Write("outside.txt", "o");
    Feed({"#FILE,DELETE=sub##FILE,DELETE=ro.txt##FILE,DELETE=logs/*.log##FILE,DELETE=missing.txt#"});
    EXPECT_EQ(Reports(), (std::vector<Report>{{1, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}}));
    EXPECT_FALSE(Root().HostExists("FLASH/sub"));
    EXPECT_FALSE(Root().HostExists("FLASH/ro.txt"));
    EXPECT_FALSE(Root().HostExists("FLASH/logs/a.log"));
    EXPECT_FALSE(Root().HostExists("FLASH/logs/b.LOG"));
    EXPECT_TRUE(Root().HostExists("FLASH/logs/c.txt"));

    for (const char* path : {"../outside.txt", "/tmp", "logs\\c.txt", "logs//c.txt", "logs/", "", "logs/../..", ".", "logs/."})
    {
        block.Run([&] { handle->sendReset(); });
        Feed({std::string("#FILE,DELETE=") + path + "#"});
        EXPECT_EQ(Reports(), (std::vector<Report>{{0, 0}, {4, 4}})) << path;
    }
    EXPECT_TRUE(Root().HostExists("outside.txt"));
    EXPECT_TRUE(Root().HostExists("FLASH/logs/c.txt"));
}

TEST_F(FwUpdateProcTest, WebSectionsGoToTheUsbDriveWhenItHoldsTheirFolder)
{
    std::filesystem::create_directories(Root().Host("USB/WEBS"));
    Feed({"#EXT,TYPE=WEBS,LENGTH=3,FILENAME=WEBS/i.htm,FILELENGTH=3#abc"});
    EXPECT_EQ(Root().Read("USB/WEBS/i.htm"), "abc");
    Feed({"#EXT,TYPE=WEBS,LENGTH=0,DELETE=WEBS/i.htm#"});
    EXPECT_FALSE(Root().HostExists("USB/WEBS/i.htm"));
    EXPECT_EQ(Reports(), (std::vector<Report>{{2, 0}, {0, 0}, {1, 0}, {0, 0}}));
}

TEST_F(FwUpdateProcTest, AFileIsOnlyReplacedWhenItIsComplete)
{
    Root().Write("FLASH/p.txt", "old");
    Feed({"#FILE,FILENAME=p.txt,FILELENGTH=10#abc"});
    EXPECT_EQ(Root().Read("FLASH/p.txt"), "old");
    // A reset leaves the unfinished file; the next file section drops it.
    block.Run([&] { handle->sendReset(); });
    Feed({"#FILE,FILENAME=q.txt,FILELENGTH=1#q"});
    EXPECT_EQ(Root().Read("FLASH/p.txt"), "old");
    EXPECT_FALSE(Root().HostExists("FLASH/p.txt.tmp"));
    EXPECT_EQ(Root().Read("FLASH/q.txt"), "q");
    EXPECT_EQ(Reports(), (std::vector<Report>{{2, 0}, {0, 0}, {2, 0}, {0, 0}}));

    // A file that cannot take the target's place is an error, and the rest of the image is ignored.
    Root().Write("FLASH/d/inner.txt", "i");
    Feed({"#FILE,FILENAME=d,FILELENGTH=1#d#FILE,FILENAME=r.txt,FILELENGTH=1#r"});
    EXPECT_EQ(Reports(), (std::vector<Report>{{2, 0}, {4, 4}}));
    EXPECT_TRUE(std::filesystem::is_directory(Root().Host("FLASH/d")));
    EXPECT_FALSE(Root().HostExists("FLASH/d.tmp"));
    EXPECT_FALSE(Root().HostExists("FLASH/r.txt"));
}

TEST_F(FwUpdateProcTest, StatusesOfTheBusDeviceBecomeErrors)
{
    struct Case
    {
        int command;
        int status;
        std::vector<Report> reports;
    };
    const std::vector<Case> cases = {
        {VeltoBibop::BEGIN, 1, {{1, 0}, {4, 3}}}, {VeltoBibop::BEGIN, 2, {{1, 0}, {4, 4}}},
        {VeltoBibop::BEGIN, 3, {{1, 0}, {4, 2}}}, {VeltoBibop::BEGIN, 4, {{1, 0}, {4, 5}}},
        {VeltoBibop::BEGIN, 5, {{1, 0}, {4, 9}}}, {VeltoBibop::BEGIN, 6, {{1, 0}, {4, 7}}},
        {VeltoBibop::BEGIN, 99, {{1, 0}, {4, 10}}},
        {VeltoBibop::SEG, 2, {{1, 0}, {2, 0}, {4, 4}}},
        {VeltoBibop::END, 1, {{1, 0}, {2, 0}, {3, 0}, {4, 3}}},
    };
    for (const Case& c : cases)
    {
        bibop.failCommand = c.command;
        bibop.failStatus = c.status;
        block.Run([&] { handle->sendReset(); });
        Feed({"#BIBOP,BIN,START=0,LEN=9#123456789#FILE,FILENAME=x.txt,FILELENGTH=1#x"});
        std::vector<Report> expected = {{0, 0}};
        expected.insert(expected.end(), c.reports.begin(), c.reports.end());
        EXPECT_EQ(Reports(), expected) << c.command << " " << c.status;
        EXPECT_FALSE(Root().HostExists("FLASH/x.txt"));
    }
}

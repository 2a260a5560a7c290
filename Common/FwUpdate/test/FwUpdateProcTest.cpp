#include "FwUpdateTestSupport.h"

#include <filesystem>
#include <map>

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

#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A controller on port 9100 streams an update image through the "LD" unit of the module's own core;
// the firmware-update process writes and deletes the image's files, and the core's misc base knows the
// state of the load.
namespace
{
std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return file ? text.str() : "missing";
}

// No output buffers, ten input buffers of 1024 bytes.
constexpr char LOAD_BUFFERS[] = "\x00\x00\x00\x0A\x04\x00";

// A controller of the running program with an input unit and the load unit of its first module core.
class LoadController : public HostController
{
public:
    explicit LoadController(const RunningHost& host)
        : HostController(host), commands(Open(RunningHost::FIRST_CORE_TYPE, "IN")),
          load(Open(RunningHost::FIRST_CORE_TYPE, "LD", LOAD_BUFFERS))
    {
    }
    bool Opened() const { return commands != REFUSED && load != REFUSED; }
    // Sends a piece of an image; each piece is confirmed with a grant for the next one once the updater
    // has parsed it.
    void SendPiece(const std::string& piece)
    {
        Send(TavokUnit(load, piece));
        EXPECT_TRUE(WaitFor(TavokGrant(load))) << piece;
    }

    const uint16_t commands;
    const uint16_t load;
};

TEST(PelkoHostLoadUnitTest, AnImageStreamedThroughTheLoadUnitWritesAndDeletesItsFiles)
{
    TestFolder root("PelkoHostLoadUnit");
    RunningHost host(root, 93);
    ASSERT_TRUE(host.Ready());
    LoadController controller(host);
    ASSERT_TRUE(controller.Opened());
    const uint16_t commands = controller.commands;
    // A second connection is refused while one is open.
    EXPECT_EQ(HostController::REFUSED, controller.Open(RunningHost::FIRST_CORE_TYPE, "LD", LOAD_BUFFERS));
    // The core's own folder of the FLASH drive.
    const std::string flash = root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE + "_Local/";
    controller.SendPiece("#FILE,FILENAME=e2e.txt,FILELENGTH=11#hello");
    controller.SendPiece(" world#FILE,FILENAME=gone.txt,FILELENGTH=1#x#END#");
    EXPECT_EQ("x", FileText(flash + "gone.txt"));
    EXPECT_EQ("hello world", FileText(flash + "e2e.txt"));
    EXPECT_EQ("RA 00000 LOAD:STAT 0,0", controller.Ask(commands, "LOAD:STAT?"));

    controller.SendPiece("#FILE,DELETE=gone.txt#");
    EXPECT_FALSE(std::filesystem::exists(flash + "gone.txt"));
    // A name that leaves the drive is refused; the state says so.
    controller.SendPiece("#FILE,FILENAME=../out.txt,FILELENGTH=1#y");
    EXPECT_EQ("RA 00000 LOAD:STAT 4,4", controller.Ask(commands, "LOAD:STAT?"));
    EXPECT_FALSE(std::filesystem::exists(flash + "../out.txt"));
    EXPECT_EQ("RA 00000 LOAD:RSET", controller.Ask(commands, "LOAD:RSET"));
    // The unit passes the reset on to the updater and answers at once: the state follows.
    EXPECT_TRUE(WaitUntil([&] { return controller.Ask(commands, "LOAD:STAT?") == "RA 00000 LOAD:STAT 0,0"; }));
}
// A file longer than the drive has room for is refused before a byte of it is written, and so is a
// deletion that the file system refuses (through a link that leads out of the root folder): both report
// the file error.
TEST(PelkoHostLoadUnitTest, AFileBeyondTheDrivesRoomAndARefusedDeletionReportTheFileError)
{
    TestFolder root("PelkoHostLoadUnitRefused");
    TestFolder outside("PelkoHostLoadUnitOutside");
    TestFolder::Write(outside.Path() + "/victim.txt", "kept");
    const std::string flash = root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE + "_Local/";
    std::filesystem::create_directories(flash);
    std::filesystem::create_directory_symlink(outside.Path(), flash + "out");
    RunningHost host(root, 236);
    ASSERT_TRUE(host.Ready());
    LoadController controller(host);
    ASSERT_TRUE(controller.Opened());
    const uint16_t commands = controller.commands;
    struct Case
    {
        const char* piece;
        const char* state;
    };
    // The drive reports 512 KiB free; a file must stay below it by a KiB. The file that fits is left
    // open; the next one closes and drops it.
    const Case cases[] = {
        {"#FILE,FILENAME=big.bin,FILELENGTH=523263#", "2,0"},
        {"#FILE,FILENAME=big.bin,FILELENGTH=4000000000#xxxx", "4,4"},
        {"#FILE,FILENAME=big.bin,FILELENGTH=523264#xxxx", "4,4"},
        {"#FILE,DELETE=out/victim.txt#", "4,4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.piece);
        controller.SendPiece(c.piece);
        EXPECT_EQ(std::string("RA 00000 LOAD:STAT ") + c.state, controller.Ask(commands, "LOAD:STAT?"));
        EXPECT_EQ("RA 00000 LOAD:RSET", controller.Ask(commands, "LOAD:RSET"));
        EXPECT_TRUE(WaitUntil([&] { return controller.Ask(commands, "LOAD:STAT?") == "RA 00000 LOAD:STAT 0,0"; }));
        EXPECT_FALSE(std::filesystem::exists(flash + "big.bin"));
    }
    EXPECT_EQ("kept", TestFolder::Read(outside.Path() + "/victim.txt"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(flash))
        EXPECT_NE(".tmp", entry.path().extension()) << entry.path();
}

// A length beyond 32 bits is no length: the section is refused with the header error and no file is
// made, instead of a file of a length folded into 32 bits.
TEST(PelkoHostLoadUnitTest, ALengthBeyondThirtyTwoBitsRefusesTheSectionWithTheHeaderError)
{
    TestFolder root("PelkoHostLoadUnitLength");
    RunningHost host(root, 239);
    ASSERT_TRUE(host.Ready());
    LoadController controller(host);
    ASSERT_TRUE(controller.Opened());
    const uint16_t commands = controller.commands;
    const std::string flash = root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE + "_Local/";
    for (const char* piece : {"#FILE,FILENAME=long.bin,FILELENGTH=-1#x",
                              "#FILE,FILENAME=long.bin,FILELENGTH=99999999999999999999999#x",
                              "#EXT,TYPE=OTHER,LENGTH=4294967296#x"})
    {
        SCOPED_TRACE(piece);
        controller.SendPiece(piece);
        EXPECT_EQ("RA 00000 LOAD:STAT 4,1", controller.Ask(commands, "LOAD:STAT?"));
        EXPECT_EQ("RA 00000 LOAD:RSET", controller.Ask(commands, "LOAD:RSET"));
        EXPECT_TRUE(WaitUntil([&] { return controller.Ask(commands, "LOAD:STAT?") == "RA 00000 LOAD:STAT 0,0"; }));
        EXPECT_FALSE(std::filesystem::exists(flash + "long.bin"));
    }
}
}  // namespace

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

TEST(PelkoHostLoadUnitTest, AnImageStreamedThroughTheLoadUnitWritesAndDeletesItsFiles)
{
    TestFolder root("PelkoHostLoadUnit");
    RunningHost host(root, 93);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t commands = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, commands);
    // No output buffers, ten input buffers of 1024 bytes.
    static constexpr char LOAD_BUFFERS[] = "\x00\x00\x00\x0A\x04\x00";
    const uint16_t load = controller.Open(RunningHost::FIRST_CORE_TYPE, "LD", LOAD_BUFFERS);
    ASSERT_NE(HostController::REFUSED, load);
    // A second connection is refused while one is open.
    EXPECT_EQ(HostController::REFUSED, controller.Open(RunningHost::FIRST_CORE_TYPE, "LD", LOAD_BUFFERS));

    // Each piece is confirmed with a grant for the next one once the updater has parsed it.
    const auto sendPiece = [&](const std::string& piece) {
        controller.Send(TavokUnit(load, piece));
        EXPECT_TRUE(controller.WaitFor(TavokGrant(load))) << piece;
    };
    // The core's own folder of the FLASH drive.
    const std::string flash = root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE + "_Local/";
    sendPiece("#FILE,FILENAME=e2e.txt,FILELENGTH=11#hello");
    sendPiece(" world#FILE,FILENAME=gone.txt,FILELENGTH=1#x#END#");
    EXPECT_EQ("x", FileText(flash + "gone.txt"));
    EXPECT_EQ("hello world", FileText(flash + "e2e.txt"));
    EXPECT_EQ("RA 00000 LOAD:STAT 0,0", controller.Ask(commands, "LOAD:STAT?"));

    sendPiece("#FILE,DELETE=gone.txt#");
    EXPECT_FALSE(std::filesystem::exists(flash + "gone.txt"));
    // A name that leaves the drive is refused; the state says so.
    sendPiece("#FILE,FILENAME=../out.txt,FILELENGTH=1#y");
    EXPECT_EQ("RA 00000 LOAD:STAT 4,4", controller.Ask(commands, "LOAD:STAT?"));
    EXPECT_FALSE(std::filesystem::exists(flash + "../out.txt"));
    EXPECT_EQ("RA 00000 LOAD:RSET", controller.Ask(commands, "LOAD:RSET"));
    // The unit passes the reset on to the updater and answers at once: the state follows.
    EXPECT_TRUE(WaitUntil([&] { return controller.Ask(commands, "LOAD:STAT?") == "RA 00000 LOAD:STAT 0,0"; }));
}
}  // namespace

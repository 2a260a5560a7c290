#include "FileSystem.h"
#include "FileSystemTestRoot.h"
#include "FileTransfer.h"
#include "FileTransferPath.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes request(uint8_t opcode, const std::string& path)
{
    Bytes unit{opcode};
    unit.insert(unit.end(), path.begin(), path.end());
    unit.push_back(0);
    return unit;
}

Bytes dataUnit(uint8_t opcode, uint16_t number, size_t dataLength = 0, uint8_t fill = 'x')
{
    Bytes unit{opcode, static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number & 0xFF)};
    unit.insert(unit.end(), dataLength, fill);
    return unit;
}

Bytes ack(uint16_t number)
{
    return dataUnit(FileTransfer::OPC_ACK, number);
}

Bytes error(uint16_t code, const std::string& text)
{
    Bytes unit{FileTransfer::OPC_ERR, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code & 0xFF)};
    unit.insert(unit.end(), text.begin(), text.end());
    unit.push_back(0);
    return unit;
}

// A core whose files lie in the folder "Core7" of each drive; the transfer runs in a process of it.
class FileTransferTest : public ::testing::Test
{
protected:
    FileTransferTest() : block(OSUtil::CreateBlock("FileTransferBlock", 0, "Core7", true)) {}
    ~FileTransferTest() override { OSUtil::KillBlock(block); }

    // Runs body in a process of the core with a new transfer.
    void InCore(const std::function<void(FileTransfer&)>& body)
    {
        FunctionProcess process(
            "FileTransferTester",
            [&] {
                FileTransfer::createFolder();
                FileTransfer transfer(0x00010001);
                body(transfer);
            },
            block);
        ASSERT_TRUE(WaitUntil([&] { return process.Finished(); }));
    }
    static Bytes Send(FileTransfer& transfer, const Bytes& unit)
    {
        Bytes answer;
        transfer.handleUnit(unit.data(), static_cast<uint16_t>(unit.size()), answer);
        return answer;
    }
    // The names in the core's transfer folder.
    std::vector<std::string> FolderEntries(const std::string& relative = "")
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root.Host("RAM/Core7/FTRANS" + relative)))
            names.push_back(entry.path().filename().string());
        return names;
    }

    FileSystemTestRoot root{true};
    int32_t block;
};
}  // namespace

TEST(FileTransferPathTest, PathTextSplitsIntoDriveAndPath)
{
    struct Case
    {
        const char* text;
        int drive;
        const char* path;
    };
    const Case cases[] = {
        {"RAM:/FTRANS/a.bin", FileSystem::RAM, "FTRANS/a.bin"},
        {"RAM:FTRANS/a.bin", FileSystem::RAM, "FTRANS/a.bin"},
        {"FLASH://FTRANS/a.bin", FileSystem::FLASH, "/FTRANS/a.bin"},
        {"USB:/x", FileSystem::USB, "x"},
        {"ram:/FTRANS/a", FileSystem::NONE, "FTRANS/a"},
        {"RAM:/FTRANS/a:b.bin", FileSystem::RAM, "FTRANS/a"},
        {"RAM", FileSystem::RAM, ""},
        {"", FileSystem::NONE, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const FileTransferPath path(c.text);
        EXPECT_EQ(path.getDrive(), c.drive);
        EXPECT_EQ(path.getPath(), c.path);
    }
}

TEST(FileTransferPathTest, OnlyPathsUnderTheTransferFolderMayBeReached)
{
    struct Case
    {
        const char* path;
        bool allowed;
    };
    const Case cases[] = {
        {"FTRANS/a.bin", true},
        {"FTRANS/sub/a.bin", true},
        {"FTRANS/..a", true},
        {"FTRANS/../..", false},
        {"FTRANS/../FTRANS/a", false},
        {"FTRANS/sub/../../../x", false},
        {"FTRANS/./a", false},
        {"FTRANS/.", false},
        {"FTRANS//a", false},
        {"FTRANS/a/", false},
        {"FTRANS/", false},
        {"FTRANS", false},
        {"/FTRANS/a", false},
        {"FTRANS\\..\\a", false},
        {"FTRANS/a\\b", false},
        {"ftrans/a", false},
        {"FTRANSX/a", false},
        {"other/a.bin", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileTransferPath::isInTransferFolder(c.path), c.allowed);
        EXPECT_EQ(FileTransferPath::mayAccess(FileSystem::RAM, c.path), c.allowed);
        EXPECT_FALSE(FileTransferPath::mayAccess(FileSystem::FLASH, c.path));
    }
    EXPECT_FALSE(FileTransferPath::isInTransferFolder(std::string("FTRANS/\0a", 9))) << "a zero byte";
}

TEST_F(FileTransferTest, StartingCreatesTheFolderInTheCoresRamDrive)
{
    InCore([](FileTransfer&) {});
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("RAM/Core7/FTRANS")));
}

TEST_F(FileTransferTest, WriteInBlocksReplacesTheTargetWhenTheLastBlockCame)
{
    root.Write("RAM/Core7/FTRANS/a.bin", "old content");
    InCore([&](FileTransfer& transfer) {
        EXPECT_EQ(Send(transfer, request(FileTransfer::OPC_WRQ, "RAM:/FTRANS/a.bin")), ack(0));
        EXPECT_EQ(transfer.getState(), FileTransfer::WRITING);
        EXPECT_EQ(Send(transfer, dataUnit(FileTransfer::OPC_DAT, 1, 4093, 'a')), ack(1));
        EXPECT_EQ(Send(transfer, dataUnit(FileTransfer::OPC_DAT, 2, 4093, 'b')), ack(2));
        EXPECT_EQ(root.Read("RAM/Core7/FTRANS/a.bin"), "old content") << "the target stays until the last block";
        EXPECT_EQ(Send(transfer, dataUnit(FileTransfer::OPC_DAT, 3, 10, 'c')), ack(3));
        EXPECT_EQ(transfer.getState(), FileTransfer::IDLE);
    });
    const std::string content = root.Read("RAM/Core7/FTRANS/a.bin");
    EXPECT_EQ(content, std::string(4093, 'a') + std::string(4093, 'b') + std::string(10, 'c'));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"a.bin"}) << "no temporary file is left";
}

TEST_F(FileTransferTest, RefusedAndFailedOperationsAnswerTheirErrorAndEndTheTransfer)
{
    struct Case
    {
        const char* what;
        std::vector<Bytes> before;
        Bytes unit;
        Bytes answer;
    };
    const Bytes write = request(FileTransfer::OPC_WRQ, "RAM:/FTRANS/a.bin");
    const Case cases[] = {
        {"write on FLASH", {}, request(FileTransfer::OPC_WRQ, "FLASH:/FTRANS/a.bin"), error(10, "permission denied")},
        {"write outside the folder", {}, request(FileTransfer::OPC_WRQ, "RAM:/other/a.bin"), error(10, "permission denied")},
        {"write up and out", {}, request(FileTransfer::OPC_WRQ, "RAM:/FTRANS/../../x"), error(10, "permission denied")},
        {"read up and out", {}, request(FileTransfer::OPC_RRQ, "RAM:FTRANS/../../FLASH/x"), error(10, "permission denied")},
        {"delete the folder itself", {}, request(FileTransfer::OPC_DEL, "RAM:/FTRANS/"), error(10, "permission denied")},
        {"delete with a backslash", {}, request(FileTransfer::OPC_DEL, "RAM:/FTRANS\\..\\x"), error(10, "permission denied")},
        {"block 3 after block 1", {write, dataUnit(FileTransfer::OPC_DAT, 1, 4093)}, dataUnit(FileTransfer::OPC_DAT, 3, 10),
         error(3, "wrong sequence number")},
        {"data without write", {}, dataUnit(FileTransfer::OPC_DAT, 1, 10), error(4, "data without write request")},
        {"ack during a write", {write}, ack(0), error(5, "ack without data")},
        {"read of a missing file", {}, request(FileTransfer::OPC_RRQ, "RAM:/FTRANS/none"), error(2, "file not found")},
        {"read of a folder", {}, request(FileTransfer::OPC_RRQ, "RAM:/FTRANS/sub"), error(2, "file not found")},
        {"delete of a missing path", {}, request(FileTransfer::OPC_DEL, "RAM:/FTRANS/none"), error(2, "file not found")},
        {"unknown opcode", {}, Bytes{9, 0, 0}, error(6, "unknown opcode")},
        {"a unit without bytes", {}, Bytes{}, error(6, "unknown opcode")},
        {"a data block without head", {write}, Bytes{FileTransfer::OPC_DAT, 0}, error(3, "wrong sequence number")},
    };
    root.Write("RAM/Core7/FTRANS/sub/keep", "k");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        InCore([&](FileTransfer& transfer) {
            for (const Bytes& unit : c.before)
                EXPECT_EQ(Send(transfer, unit)[0], FileTransfer::OPC_ACK);
            EXPECT_EQ(Send(transfer, c.unit), c.answer);
            EXPECT_EQ(transfer.getState(), FileTransfer::IDLE);
        });
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"sub"}) << "no file is left behind";
    }
    EXPECT_FALSE(root.HostExists("x"));
}

TEST_F(FileTransferTest, QuotaCountsTheWholeFolderTreeAndAFullFolderTakesNothing)
{
    struct Case
    {
        const char* what;
        size_t present;  // bytes in a file of a subfolder
        size_t first;    // bytes of the first block
        bool accepted;
    };
    const Case cases[] = {
        {"over the quota", 1048000, 1000, false},
        {"up to the quota", 1048000, 576, true},
        {"a full folder", 0x100000, 1, false},
        {"an over-full folder", 0x200000, 1, false},
        {"an empty file into a full folder", 0x100000, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        root.Write("RAM/Core7/FTRANS/deep/er/present", std::string(c.present, 'p'));
        InCore([&](FileTransfer& transfer) {
            EXPECT_EQ(Send(transfer, request(FileTransfer::OPC_WRQ, "RAM:/FTRANS/new")), ack(0));
            EXPECT_EQ(Send(transfer, dataUnit(FileTransfer::OPC_DAT, 1, c.first)),
                      c.accepted ? ack(1) : error(9, "size limit"));
        });
        EXPECT_EQ(root.HostExists("RAM/Core7/FTRANS/new"), c.accepted);
        std::filesystem::remove(root.Host("RAM/Core7/FTRANS/new"));
    }
}

TEST_F(FileTransferTest, AFailedRenameIsAWriteErrorAndLeavesNoTemporaryFile)
{
    // The target is a folder that holds a file: it can neither be removed nor replaced.
    root.Write("RAM/Core7/FTRANS/target/inside", "i");
    InCore([&](FileTransfer& transfer) {
        EXPECT_EQ(Send(transfer, request(FileTransfer::OPC_WRQ, "RAM:/FTRANS/target")), ack(0));
        EXPECT_EQ(Send(transfer, dataUnit(FileTransfer::OPC_DAT, 1, 5)), error(1, "write error"));
        EXPECT_EQ(transfer.getState(), FileTransfer::IDLE);
    });
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"target"});
    EXPECT_EQ(root.Read("RAM/Core7/FTRANS/target/inside"), "i");
}

TEST_F(FileTransferTest, ReadSendsBlocksUntilTheShortOneAndItsAckEndsTheTransfer)
{
    root.Write("RAM/Core7/FTRANS/full.bin", std::string(4093, 'f'));
    root.Write("RAM/Core7/FTRANS/small.bin", "0123456789");
    InCore([&](FileTransfer& transfer) {
        EXPECT_EQ(Send(transfer, request(FileTransfer::OPC_RRQ, "RAM:/FTRANS/full.bin")),
                  dataUnit(FileTransfer::OPC_DAT, 1, 4093, 'f'));
        EXPECT_EQ(Send(transfer, ack(1)), dataUnit(FileTransfer::OPC_DAT, 2)) << "the end comes as an empty block";
        EXPECT_EQ(Send(transfer, ack(2)), Bytes{});
        EXPECT_EQ(transfer.getState(), FileTransfer::IDLE);

        Bytes small = dataUnit(FileTransfer::OPC_DAT, 1);
        for (char digit : std::string("0123456789"))
            small.push_back(static_cast<uint8_t>(digit));
        EXPECT_EQ(Send(transfer, request(FileTransfer::OPC_RRQ, "RAM:/FTRANS/small.bin")), small);
        EXPECT_EQ(Send(transfer, ack(2)), error(3, "wrong sequence number"));

        EXPECT_EQ(Send(transfer, request(FileTransfer::OPC_RRQ, "RAM:/FTRANS/small.bin")), small);
        EXPECT_EQ(Send(transfer, ack(1)), Bytes{}) << "a short first block is the last one";
        EXPECT_EQ(transfer.getState(), FileTransfer::IDLE);
        EXPECT_EQ(Send(transfer, ack(1)), error(5, "ack without data"));
    });
}

TEST_F(FileTransferTest, AckOfAnOlderBlockIsAWrongSequence)
{
    root.Write("RAM/Core7/FTRANS/big.bin", std::string(5 * 4093, 'b'));
    InCore([&](FileTransfer& transfer) {
        Send(transfer, request(FileTransfer::OPC_RRQ, "RAM:/FTRANS/big.bin"));
        for (uint16_t n = 1; n <= 4; ++n)
            EXPECT_EQ(Send(transfer, ack(n)), dataUnit(FileTransfer::OPC_DAT, n + 1, 4093, 'b'));
        EXPECT_EQ(Send(transfer, ack(4)), error(3, "wrong sequence number"));
    });
}

TEST_F(FileTransferTest, VersionErrorUnitAndDeleteOfAFolder)
{
    root.Write("RAM/Core7/FTRANS/dir/one", "1");
    root.Write("RAM/Core7/FTRANS/dir/two/three", "3");
    root.Write("RAM/Core7/FTRANS/file", "f");
    InCore([&](FileTransfer& transfer) {
        EXPECT_EQ(Send(transfer, Bytes{FileTransfer::OPC_VER}), (Bytes{0x06, 0x00, 0x01}));
        EXPECT_EQ(Send(transfer, request(FileTransfer::OPC_DEL, "RAM:/FTRANS/dir")), ack(0));
        EXPECT_EQ(Send(transfer, request(FileTransfer::OPC_DEL, "RAM:/FTRANS/file")), ack(0));

        EXPECT_EQ(Send(transfer, request(FileTransfer::OPC_WRQ, "RAM:/FTRANS/w")), ack(0));
        EXPECT_EQ(Send(transfer, dataUnit(FileTransfer::OPC_DAT, 1, 4093)), ack(1));
        EXPECT_EQ(Send(transfer, error(8, "read error")), Bytes{}) << "an error unit is not answered";
        EXPECT_EQ(transfer.getState(), FileTransfer::IDLE);
    });
    EXPECT_TRUE(FolderEntries().empty()) << "deleted, and the aborted write left nothing";
}

TEST_F(FileTransferTest, ANewRequestOrTheEndOfTheUnitAbortsAWriteAndKeepsItsTarget)
{
    root.Write("RAM/Core7/FTRANS/first", "kept");
    InCore([&](FileTransfer& transfer) {
        EXPECT_EQ(Send(transfer, request(FileTransfer::OPC_WRQ, "RAM:/FTRANS/first")), ack(0));
        EXPECT_EQ(Send(transfer, dataUnit(FileTransfer::OPC_DAT, 1, 4093)), ack(1));
        EXPECT_EQ(Send(transfer, request(FileTransfer::OPC_WRQ, "RAM:/FTRANS/second")), ack(0));
        EXPECT_EQ(Send(transfer, dataUnit(FileTransfer::OPC_DAT, 1, 4093)), ack(1));
    });
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"first"});
    EXPECT_EQ(root.Read("RAM/Core7/FTRANS/first"), "kept");
}

// A file that replaces a big one needs room for itself only: the target it replaces is not counted.
TEST_F(FileTransferTest, TheReplacedTargetDoesNotCountAgainstTheQuota)
{
    root.Write("RAM/Core7/FTRANS/big", std::string(FileTransfer::QUOTA - 100, 'o'));
    InCore([&](FileTransfer& transfer) {
        EXPECT_EQ(Send(transfer, request(FileTransfer::OPC_WRQ, "RAM:/FTRANS/big")), ack(0));
        EXPECT_EQ(Send(transfer, dataUnit(FileTransfer::OPC_DAT, 1, 4000, 'n')), ack(1));
    });
    EXPECT_EQ(root.Read("RAM/Core7/FTRANS/big"), std::string(4000, 'n'));
}

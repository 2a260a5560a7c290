#include "Checksum.h"
#include "FileSystemTestRoot.h"
#include "NVRAMHandler.h"
#include "NVRAMTestCore.h"
#include "PanicRecorder.h"
#include "RFTagObject.h"
#include "TagBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A core of type 7, whose non-volatile memory outlasts a restart of the core, with its NVRAM handler;
// Start runs the INIT phases, the destructor the DEINIT phases. Made and dropped on the test's thread.
class BackupCore : public NVRAMTestCore
{
public:
    BackupCore() : NVRAMTestCore("RFBackupCore", 7, "01.00", FirstStart::DECIDED_ANEW) {}
    ~BackupCore() { DeInit(1, 6); }
    BackupCore(const BackupCore&) = delete;
    BackupCore& operator=(const BackupCore&) = delete;

    void Start() { Init(1, 6); }
    int32_t Block() const { return core.block; }
};

// A transponder's memory with a valid header over the user data.
Bytes Image(size_t size, uint32_t id, const Bytes& user)
{
    Bytes image(size, 0);
    TagBytes::PutBigEndian(&image[0], id, 4);
    TagBytes::PutBigEndian(&image[4], Crc16(user.data(), user.size(), 0), 2);
    TagBytes::PutBigEndian(&image[7], static_cast<uint32_t>(user.size()), 4);
    std::copy(user.begin(), user.end(), image.begin() + 16);
    return image;
}

// Reads the memory into the tag as a driver would.
void Read(RFTagObject& tag, const Bytes& memory)
{
    tag.StartRead();
    int32_t address = 0;
    uint8_t* data = nullptr;
    int32_t length = 0;
    while (tag.ReadStep(address, data, length))
        std::copy_n(memory.begin() + address * 16, length, data);
}
}  // namespace

TEST(RFTagBackupTest, TheBackupIsKeptInNamedBlocksOverARestartAndRestoresDamagedContent)
{
    FileSystemTestRoot root;
    PanicRecorder panics;
    Bytes user(150);
    for (size_t i = 0; i < user.size(); ++i)
        user[i] = static_cast<uint8_t>(i + 1);
    const Bytes memory = Image(448, 0x5150, user);
    {
        BackupCore core;
        std::unique_ptr<RFTagObject> tag;
        std::unique_ptr<RFTagObject> small;
        core.Run([&] {
            tag = std::make_unique<RFTagObject>(core.Block(), "Col", 0, 0, 0, 184, 2);
            small = std::make_unique<RFTagObject>(core.Block(), "Tube", 0, 0, 0, 96, 2);
        });
        core.Start();
        core.Run([&] {
            Read(*tag, memory);
            EXPECT_EQ(1, tag->Backup());
            EXPECT_EQ(0, tag->Backup()) << "the same content is not written again";
            Read(*small, memory);
            EXPECT_EQ(-1, small->Backup()) << "166 bytes do not fit into 96";

            // Five reads with a CRC error restore the request image from the backup of the same id.
            Bytes damaged = memory;
            damaged[20] ^= 0xFF;
            Read(*tag, damaged);
            EXPECT_TRUE(tag->Restored());
            tag->PrepareWrite();
            int32_t address = 0;
            uint8_t* data = nullptr;
            int32_t length = 0;
            ASSERT_TRUE(tag->NextWriteBlock(address, data, length));
            EXPECT_EQ(1, address) << "the block the damage is in";
            EXPECT_EQ(memory[20], data[4]);
        });
        core.Run([&] {
            tag.reset();
            small.reset();
        });
    }
    // After the restart the blocks are found by their names: 128 and 56 bytes.
    BackupCore core;
    int32_t first = -1;
    int32_t second = -1;
    core.Run([&] {
        first = NVRAMHandler::instanceForCore()->allocate("ColBackup_1", 128, nullptr, NVRAMHandler::CLASS_POWER_FAIL);
        second = NVRAMHandler::instanceForCore()->allocate("ColBackup_2", 56, nullptr, NVRAMHandler::CLASS_POWER_FAIL);
    });
    core.Start();
    core.Run([&] {
        std::array<uint8_t, 128> one{};
        std::array<uint8_t, 56> two{};
        EXPECT_TRUE(NVRAMHandler::instanceForCore()->read(first, one.data(), one.size()));
        EXPECT_TRUE(NVRAMHandler::instanceForCore()->read(second, two.data(), two.size()));
        EXPECT_TRUE(std::equal(one.begin(), one.end(), memory.begin()));
        EXPECT_TRUE(std::equal(two.begin(), two.begin() + 38, memory.begin() + 128)) << "166 bytes were saved";
    });
    EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
}

TEST(RFTagBackupTest, ABackupWhoseLengthReachesBeyondItRestoresNothing)
{
    FileSystemTestRoot root;
    PanicRecorder panics;
    const Bytes user(300, 0x3C);
    const Bytes memory = Image(448, 0x5150, user);
    const Bytes backup(memory.begin(), memory.begin() + 184);
    {
        BackupCore core;
        int32_t first = -1;
        int32_t second = -1;
        core.Run([&] {
            first = NVRAMHandler::instanceForCore()->allocate("ColBackup_1", 128, nullptr, NVRAMHandler::CLASS_POWER_FAIL);
            second = NVRAMHandler::instanceForCore()->allocate("ColBackup_2", 56, nullptr, NVRAMHandler::CLASS_POWER_FAIL);
        });
        core.Start();
        core.Run([&] {
            // The same id and a CRC over all 300 bytes: only 168 of them are in the backup.
            EXPECT_TRUE(NVRAMHandler::instanceForCore()->write(first, backup.data(), 128));
            EXPECT_TRUE(NVRAMHandler::instanceForCore()->write(second, backup.data() + 128, 56));
        });
    }
    BackupCore core;
    std::unique_ptr<RFTagObject> tag;
    core.Run([&] { tag = std::make_unique<RFTagObject>(core.Block(), "Col", 0, 0, 0, 184, 2); });
    core.Start();
    core.Run([&] {
        Bytes damaged = memory;
        damaged[20] ^= 0xFF;
        Read(*tag, damaged);
        EXPECT_FALSE(tag->Restored());
        EXPECT_TRUE(tag->NewIdPending()) << "the content is ignored";
        tag.reset();
    });
    EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
}

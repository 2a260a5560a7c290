#include "FileReplacement.h"
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "HardwareTestSupport.h"
#include "NVRAMHandler.h"
#include "PanicRecorder.h"
#include "PendingWrites.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace
{
using Bytes = std::array<uint8_t, 4>;
using Strings = std::vector<std::string>;

constexpr Bytes DEFAULTS = {1, 2, 3, 4};

class NVRAMHandlerTest : public ::testing::Test
{
protected:
    // The handler of core's block after its create: one of its own, or shared.
    static NVRAMHandler* Create(const TestCore& core)
    {
        NVRAMHandler* handler = nullptr;
        core.Run([&] {
            NVRAMHandler::create();
            handler = NVRAMHandler::exists() ? NVRAMHandler::instanceForCore() : nullptr;
        });
        return handler;
    }
    static void Destroy(const TestCore& core)
    {
        core.Run([] { NVRAMHandler::destroy(); });
    }
    // The block "Stamps" of core, allocated with the defaults; what it holds then.
    static Bytes AllocateAndRead(const TestCore& core, int32_t& handle)
    {
        Bytes bytes{};
        core.Run([&] {
            NVRAMHandler* handler = NVRAMHandler::instanceForCore();
            handle = handler->allocate("Stamps", bytes.size(), DEFAULTS.data(), NVRAMHandler::CLASS_PERIODIC);
            EXPECT_TRUE(handler->read(handle, bytes.data(), bytes.size()));
        });
        return bytes;
    }
    std::string BlockFile(const std::string& coreName) const
    {
        return root.Folder() + "/FLASH/System/NV/" + coreName + "_Stamps.bin";
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
};

TEST_F(NVRAMHandlerTest, TheStaticCoreHandlerServesTheModuleCoresAndOtherHostsHaveTheirOwn)
{
    TestCore module("NvModuleBefore", 4);
    EXPECT_EQ(nullptr, Create(module));
    EXPECT_EQ(Strings{"NVRAMHandler : Dynamic core before static core"}, panics.Texts());

    TestCore staticCore("NvStatic", 2);
    NVRAMHandler* shared = Create(staticCore);
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(shared, Create(module));
    TestCore slave("NvSlave", 6);
    TestCore remote("NvRemote", 7);
    TestCore oem("NvOem", 8);
    for (const TestCore* own : {&slave, &remote, &oem})
    {
        NVRAMHandler* handler = Create(*own);
        EXPECT_NE(nullptr, handler);
        EXPECT_NE(shared, handler);
    }
    TestCore resident("NvResident", 3);
    TestCore secondStatic("NvStatic2", 2);
    EXPECT_EQ(nullptr, Create(resident));
    EXPECT_EQ(nullptr, Create(secondStatic));
    EXPECT_EQ((Strings{"NVRAMHandler : Dynamic core before static core", "NVRAMHandler : Core type not allowed",
                       "NVRAMHandler : 2nd static core"}),
              panics.Texts());

    // The module core leaves the shared handler to the static core.
    Destroy(module);
    staticCore.Run([&] { EXPECT_EQ(shared, NVRAMHandler::instanceForCore()); });
    for (const TestCore* core : {&staticCore, &slave, &remote, &oem})
        Destroy(*core);
    EXPECT_EQ(3u, panics.Texts().size()) << panics.Texts().back();
    module.Run([] { EXPECT_FALSE(NVRAMHandler::exists()); });
}

TEST_F(NVRAMHandlerTest, ABlockKeepsWhatWasWrittenAcrossARestartOfItsCore)
{
    const Bytes written = {9, 8, 7, 6};
    {
        TestCore staticCore("NvStatic", 2);
        TestCore module("NvModule", 4);
        Create(staticCore);
        Create(module);
        int32_t handle = -1;
        EXPECT_EQ(DEFAULTS, AllocateAndRead(module, handle));
        EXPECT_FALSE(std::filesystem::exists(BlockFile("NvModule")));
        module.Run([&] { EXPECT_TRUE(NVRAMHandler::instanceForCore()->write(handle, written.data(), written.size())); });
        Destroy(module);
        Destroy(staticCore);
    }
    ASSERT_TRUE(std::filesystem::exists(BlockFile("NvModule")));
    TestCore staticCore("NvStatic", 2);
    TestCore module("NvModule", 4);
    TestCore other("NvOther", 4);
    Create(staticCore);
    Create(module);
    Create(other);
    int32_t handle = -1;
    EXPECT_EQ(written, AllocateAndRead(module, handle));
    // A block of the same name in another core is a block of its own.
    EXPECT_EQ(DEFAULTS, AllocateAndRead(other, handle));
    for (const TestCore* core : {&other, &module, &staticCore})
        Destroy(*core);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(NVRAMHandlerTest, ABlockFileBeingWrittenIsAPendingWrite)
{
    TestCore staticCore("NvStatic", 2);
    TestCore module("NvModule", 4);
    Create(staticCore);
    Create(module);
    int32_t handle = -1;
    AllocateAndRead(module, handle);
    // A pipe in place of the block's temporary file holds the write until the pipe is read. A pipe
    // cannot be synced, so that write then reports its failure; the block file stays as it was.
    const std::string temporary = BlockFile("NvModule") + FileReplacement::SUFFIX;
    ASSERT_EQ(0, ::mkfifo(temporary.c_str(), 0600));
    ASSERT_TRUE(PendingWrites::WaitUntilNone(60000));
    const Bytes written = {9, 8, 7, 6};
    std::thread writer([&] {
        module.Run([&] { (void)NVRAMHandler::instanceForCore()->write(handle, written.data(), written.size()); });
    });
    // The end of the program waits for the write under way.
    EXPECT_TRUE(WaitUntil([] { return PendingWrites::Count() >= 1; }));
    std::ifstream pipe(temporary, std::ios::binary);
    const std::vector<uint8_t> content{std::istreambuf_iterator<char>(pipe), std::istreambuf_iterator<char>()};
    writer.join();
    EXPECT_TRUE(PendingWrites::WaitUntilNone(60000));
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), content);
    Destroy(module);
    Destroy(staticCore);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(NVRAMHandlerTest, TheHandlersOfARunThatCreatedTheStorageReportAColdStart)
{
    for (const bool fresh : {true, false})
    {
        TestCore staticCore("NvStatic", 2);
        TestCore module("NvModule", 4);
        TestCore slave("NvSlave", 6);
        for (const TestCore* core : {&staticCore, &module, &slave})
        {
            NVRAMHandler* handler = Create(*core);
            ASSERT_NE(nullptr, handler);
            EXPECT_EQ(fresh, handler->isColdStart()) << core->block << (fresh ? " fresh" : " after a restart");
        }
        for (const TestCore* core : {&slave, &module, &staticCore})
            Destroy(*core);
        EXPECT_TRUE(std::filesystem::is_directory(root.Folder() + "/FLASH/System/NV"));
    }
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(NVRAMHandlerTest, AKeptCopyOfAnotherSizeGivesTheDefaultsAndIsNamed)
{
    std::filesystem::create_directories(root.Folder() + "/FLASH/System/NV");
    struct Case
    {
        std::string kept;
        const char* line;
    };
    const Case cases[] = {
        {"", "NVRAMHandler: System/NV/NvOem_Stamps.bin is not read, it holds 0 of the block's 4 bytes; "
             "the block starts with its defaults"},
        {"\x05\x05\x05", "NVRAMHandler: System/NV/NvOem_Stamps.bin is not read, it holds 3 of the block's 4 "
                         "bytes; the block starts with its defaults"},
        {"\x05\x05\x05\x05\x05", "NVRAMHandler: System/NV/NvOem_Stamps.bin is not read, it holds more than the "
                                 "block's 4 bytes; the block starts with its defaults"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kept.size());
        std::ofstream(BlockFile("NvOem"), std::ios::binary) << c.kept;
        FileSystemForcedLines lines;
        TestCore oem("NvOem", 8);
        Create(oem);
        int32_t handle = -1;
        EXPECT_EQ(DEFAULTS, AllocateAndRead(oem, handle));
        Destroy(oem);
        EXPECT_EQ(Strings{c.line}, lines.Get());
    }
}

// A block file is replaced whole; what a replacement cut short by the program's end left is removed
// when the first handler of the next run is made.
TEST_F(NVRAMHandlerTest, ABlockFileIsReplacedWholeAndALeftoverTemporaryFileGoesAtStart)
{
    std::filesystem::create_directories(root.Folder() + "/FLASH/System/NV");
    const std::string leftover = BlockFile("NvOem") + FileReplacement::SUFFIX;
    std::ofstream(leftover, std::ios::binary) << "\x07";
    TestCore oem("NvOem", 8);
    Create(oem);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    int32_t handle = -1;
    AllocateAndRead(oem, handle);
    const Bytes written = {9, 8, 7, 6};
    oem.Run([&] { EXPECT_TRUE(NVRAMHandler::instanceForCore()->write(handle, written.data(), written.size())); });
    std::ifstream file(BlockFile("NvOem"), std::ios::binary);
    const std::vector<uint8_t> content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), content);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    Destroy(oem);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(NVRAMHandlerTest, RefusedAccessesPanicAndChangeNothing)
{
    TestCore oem("NvOem", 8);
    Create(oem);
    int32_t handle = -1;
    AllocateAndRead(oem, handle);
    oem.Run([&] {
        NVRAMHandler* handler = NVRAMHandler::instanceForCore();
        EXPECT_EQ(-1, handler->allocate("Bad", 4, nullptr, 3));
        uint8_t bytes[5] = {7, 7, 7, 7, 7};
        EXPECT_FALSE(handler->write(handle + 1, bytes, 4));
        EXPECT_FALSE(handler->write(handle, bytes, 5));
        EXPECT_FALSE(handler->read(handle, bytes, 5));
        EXPECT_TRUE(handler->read(handle, bytes, 4));
        EXPECT_EQ(DEFAULTS, (Bytes{bytes[0], bytes[1], bytes[2], bytes[3]}));
        // Equal bytes change nothing, so nothing is written.
        EXPECT_TRUE(handler->write(handle, DEFAULTS.data(), DEFAULTS.size()));
    });
    EXPECT_EQ((Strings{"NVRAMHandler : Invalid class", "NVRAMHandler : Unexpected handle", "too long", "too long"}),
              panics.Texts());
    EXPECT_FALSE(std::filesystem::exists(BlockFile("NvOem")));
    Destroy(oem);
    EXPECT_EQ(nullptr, NVRAMHandler::instanceForCore(oem.block));
    EXPECT_EQ("Block not found", panics.Texts().back());
}
}  // namespace

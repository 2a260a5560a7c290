/*
 * Tests the simulated driver in its role as a slave board. Ask sends an encoded message from a
 * process that stands in for the proxy and returns the bytes of the answer. The tests check the
 * header, result and data in it and then the tag files, which lie in the RAM file system under a
 * test root. Commands follow the job numbers: 0 writes, 1 reads and 3 activates.
 */
#include "CanSlaveAppSig.h"
#include "EETagDriverSimul.h"
#include "EETagInitDataTable.h"
#include "EETagMessage.h"
#include "FileSystem.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A simulated driver playing the slave board of the block "SlaveBlk" (directory "SlaveDir").
class EETagDriverSimulTest : public ::testing::Test
{
protected:
    EETagDriverSimulTest() { driver.Start(); }
    // Runs before the members are destroyed, so the block is killed while the driver object still
    // exists.
    ~EETagDriverSimulTest() override { OSUtil::KillBlock(block); }

    EETagMessage Message(const std::string& name, uint16_t address = 0, uint16_t length = 0) const
    {
        EETagMessage message;
        message.name = name;
        message.type = 1;
        message.block = static_cast<uint32_t>(block);
        message.address = address;
        message.length = length;
        return message;
    }
    // The driver's answer to the request, sent from a process of the test.
    Bytes Ask(uint8_t command, const Bytes& request)
    {
        // Filled by the asker's process and read after that process has finished. It stays empty
        // when no answer comes within 5000 ms.
        Bytes reply;
        FunctionProcess asker("EETagProxyStandIn", [&] {
            auto* data = new uint8_t[request.size()];
            std::copy(request.begin(), request.end(), data);
            SignalHandle<CanSlaveAppDataSig> answer(CanSlaveAppDataSig::sendAndWaitReply(
                new CanSlaveAppDataSig(EETagMessage::GROUP, command, data, static_cast<uint8_t>(request.size())),
                driver.GetPid(), 5000));
            if (answer == nullptr)
                return;
            // The answer must carry the command of its request, not just the repeated header.
            EXPECT_EQ(command, answer->getCommand());
            reply.resize(answer->getDataLength());
            (void)answer->copyData(reply.data(), answer->getDataLength());
        });
        EXPECT_TRUE(WaitUntil([&] { return asker.Finished(); }));
        return reply;
    }
    static std::string HostFile(const std::string& name)
    {
        // A tag's file is named after its block's directory and the tag, here SlaveDir_Pump.eetag
        // for the tag "Pump".
        return FileSystem::FullPath(FileSystem::RAM, "SlaveDir_" + name + ".eetag");
    }

    // The members are built in this order and destroyed in reverse: the test root for the files is
    // there before the driver and outlives it.
    FileSystemTestRoot root;
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("SlaveBlk", 0, "SlaveDir", true);
    EETagDriverSimul driver{"EEOneWireTagDriver"};
};
}  // namespace

TEST_F(EETagDriverSimulTest, TheSlaveSideServesTheMessagesOnTheTagFiles)
{
    const Bytes act = Message("Pump").Encode(false);
    Bytes reply = Ask(3, act);
    ASSERT_EQ(23u, reply.size());
    // The answer repeats the first 22 bytes of the request; byte 22 is the result, with 1 for
    // success.
    EXPECT_EQ(Bytes(act.begin(), act.begin() + 22), Bytes(reply.begin(), reply.begin() + 22));
    EXPECT_EQ(1, reply[22]);
    EXPECT_EQ(128u, std::filesystem::file_size(HostFile("Pump")));

    EETagMessage write = Message("Pump", 40, 3);
    write.data = {7, 8, 9};
    EXPECT_EQ(1, Ask(0, write.Encode(true))[22]);
    // The read starts one byte before the write and ends one after it: 39 and 43 must still be
    // 0xFF while 40 to 42 hold 7, 8 and 9. The answer has a full data area of 32 bytes although 5
    // were asked for.
    reply = Ask(1, Message("Pump", 39, 5).Encode(false));
    ASSERT_EQ(55u, reply.size());
    EXPECT_EQ(1, reply[22]);
    EXPECT_EQ((Bytes{0xFF, 7, 8, 9, 0xFF}), Bytes(reply.begin() + 23, reply.begin() + 28));
    // The same activation again succeeds on the file that is already there, and the next read
    // shows that it was not blanked.
    EXPECT_EQ(1, Ask(3, act)[22]);
    reply = Ask(1, Message("Pump", 40, 1).Encode(false));
    EXPECT_EQ(7, reply[23]) << "an activation leaves an existing file";

    // An activation with init data names them by a reference.
    const uint8_t contents[] = {0x42, 0x43};
    const uint32_t reference = EETagInitDataTable::Add(contents, sizeof contents);
    EETagMessage withData = Message("Valve");
    withData.SetInitData(2, reference);
    EXPECT_EQ(1, Ask(3, withData.Encode(true))[22]);
    // The message carries the reference and not the contents, so the table entry has to stay until
    // the activation has been answered.
    EETagInitDataTable::Remove(reference);
    // In a tag of type 1 the contents follow a header of 32 bytes, so they start at address 32.
    reply = Ask(1, Message("Valve", 32, 2).Encode(false));
    EXPECT_EQ((Bytes{0x42, 0x43}), Bytes(reply.begin() + 23, reply.begin() + 25));
    // One file each for "Pump" and "Valve", and nothing left over from creating them.
    EXPECT_EQ(2u, FileSystem::listDirectory(FileSystem::RAM, "", "*").size());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(EETagDriverSimulTest, AMessageThatIsShortOrOutOfRangeFailsAndTouchesNoFile)
{
    // Starts from a message with a 4 byte chunk and a data area and changes one thing in it, so
    // that the change is what makes the case fail.
    const auto with = [&](auto change) {
        EETagMessage message = Message("Pump", 0, 4);
        change(message);
        return message.Encode(true);
    };
    Bytes shortMessage = Message("Pump").Encode(false);
    // 12 bytes end inside the block field of the 23 byte header.
    shortMessage.resize(12);
    const struct
    {
        const char* what;
        uint8_t command;
        Bytes request;
        // A failed read still gets the long answer of 55 bytes; the other commands get 23, even an
        // unknown one.
        size_t replyLength;
    } cases[] = {
        {"a short message", 3, shortMessage, 23},
        {"a write without its data area", 0, Message("Pump", 0, 4).Encode(false), 23},
        {"a type above 6", 3, with([](EETagMessage& m) { m.type = 7; }), 23},
        {"a chunk above 32 bytes", 1, with([](EETagMessage& m) { m.length = 33; }), 55},
        {"a name with a path", 3, with([](EETagMessage& m) { m.name = "../Pump"; }), 23},
        {"a name with a slash", 3, with([](EETagMessage& m) { m.name = "a/b"; }), 23},
        {"an empty name", 3, with([](EETagMessage& m) { m.name = ""; }), 23},
        {"a block without information", 3, with([](EETagMessage& m) { m.block = 0x7FFF0000; }), 23},
        {"an unknown command", 9, with([](EETagMessage&) {}), 23},
        {"an activation naming no init data", 3, with([](EETagMessage& m) { m.data[7] = 0xEE; }), 23},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes reply = Ask(c.command, c.request);
        ASSERT_EQ(c.replyLength, reply.size());
        EXPECT_EQ(0, reply[22]);
    }
    // The cases use one file system in turn, so a single look at the end covers them all: no
    // refused activation or write may have created a file.
    EXPECT_TRUE(FileSystem::listDirectory(FileSystem::RAM, "", "*").empty());
    EXPECT_TRUE(panics.Texts().empty());
}

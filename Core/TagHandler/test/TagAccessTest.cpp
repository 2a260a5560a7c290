#include "EETagHandler.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "TagAccess.h"
#include "TagActivationCmdSig.h"
#include "TagClientRegistrationSig.h"
#include "TagCore.h"
#include "TagErrorSig.h"
#include "TagEventSig.h"
#include "TagStatusCmdSig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A core with the tag processes and the EEPROM tag "Motor01" of type 1, registered from the block.
class TagAccessTest : public ::testing::Test
{
protected:
    TagAccessTest()
    {
        InBlock([] { EETagHandler::Instance()->RegisterTag("Motor01", 1, 1, true); });
        EXPECT_TRUE(WaitUntil([&] { return Status("Motor01") == EETagHandler::STATUS_INACTIVE; }));
    }
    ~TagAccessTest() override
    {
        tags.reset();
        OSUtil::KillBlock(block);
    }

    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess process("TagClient", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
    }
    int32_t Status(const std::string& tag)
    {
        int32_t status = -1;
        InBlock([&] { status = TagAccess::GetStatus(pid(), tag); });
        return status;
    }
    // Activates the tag as a registered client and waits for it to become ready.
    void Activate()
    {
        InBlock([&] {
            OSUtil::Send(new TagClientRegistrationSig("Motor01", OSUtil::GetCurrentPid()), pid());
            ASSERT_EQ(0, TagAccess::Activate(pid(), "Motor01"));
            SigBase* signal = OSUtil::Receive(nullptr, WAIT_UNTIL_BOUND_MS);
            auto* event = signalCast<TagEventSig>(signal);
            ASSERT_NE(nullptr, event);
            EXPECT_EQ(TagEventSig::EVENT_READ, event->getEvent());
            EXPECT_EQ("Motor01", event->getTagName());
            EXPECT_EQ(128 - 32, event->getCapacity());
            signal->free();
            EXPECT_EQ(0, TagAccess::WaitForReady(pid(), "Motor01", 10000));
        });
    }
    int32_t pid() const { return tags->Pid(); }

    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("TagAccessBlock", 0, "", true);
    std::unique_ptr<TagCore> tags = std::make_unique<TagCore>(block);
};
}  // namespace

TEST_F(TagAccessTest, ActivationReadsTheTagAndTellsTheRegisteredClient)
{
    InBlock([&] {
        uint32_t value = 0;
        EXPECT_EQ(611, TagAccess::GetFieldU32(pid(), "Motor01", "PP", value));
        EXPECT_EQ(TagAccess::RESULT_UNKNOWN_TAG, TagAccess::Activate(pid(), "Motor02"));
        EXPECT_EQ(5, TagAccess::GetStatus(pid(), "Motor02"));
        EXPECT_EQ(TagAccess::RESULT_STATUS_TIMEOUT, TagAccess::WaitForStatus(pid(), "Motor02", 2, 0));
        // A command signal with its preset job is refused.
        auto* command = new TagActivationCmdSig("Motor01");
        SigBase* signal = command;
        ASSERT_EQ(OSUtil::SYNC_RETURNED, OSUtil::SendSynchronousSignal(signal, pid(), nullptr, -1));
        EXPECT_EQ(615, command->getResult());
        command->free();
    });
    Activate();
    EXPECT_EQ(EETagHandler::STATUS_READY, Status("Motor01"));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TagAccessTest, ASecondActivationWaitingBehindTheFirstIsAnsweredToo)
{
    // Both activations are queued at the tag handler before it answers the first, as when two processes of a
    // core probe the same tag at start-up: the second is taken after the first and finds the tag active.
    InBlock([&] {
        for (int n = 0; n < 2; ++n)
        {
            auto* command = new TagActivationCmdSig("Motor01");
            command->setJob(0);
            OSUtil::Send(command, pid());
        }
        for (int n = 0; n < 2; ++n)
        {
            SigBase* signal = OSUtil::Receive(nullptr, WAIT_UNTIL_BOUND_MS);
            auto* answer = signalCast<TagActivationCmdSig>(signal);
            ASSERT_NE(nullptr, answer) << "answer " << n;
            EXPECT_EQ(0, answer->getResult()) << "answer " << n;
            signal->free();
        }
        EXPECT_EQ(0, TagAccess::WaitForReady(pid(), "Motor01", 10000));
    });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TagAccessTest, FieldsAreTypedAndChecked)
{
    Activate();
    InBlock([&] {
        const uint32_t three[] = {7, 8, 9};
        EXPECT_EQ(0, TagAccess::SetArrayU32(pid(), "Motor01", "AR", 3, three));
        EXPECT_EQ(0, TagAccess::SetFieldI16(pid(), "Motor01", "SH", -5));
        EXPECT_EQ(0, TagAccess::SetFieldString(pid(), "Motor01", "TY", std::string("BLDC\0rest", 9)));
        EXPECT_EQ(0, TagAccess::SetFieldString(pid(), "Motor01", "EM", ""));
        EXPECT_EQ(0, TagAccess::SetFieldDouble(pid(), "Motor01", "DB", 0.25));

        uint32_t values[10] = {};
        uint32_t count = 10;
        EXPECT_EQ(0, TagAccess::GetArrayU32(pid(), "Motor01", "AR", count, values));
        EXPECT_EQ(3u, count);
        EXPECT_EQ(9u, values[2]);
        count = 2;
        EXPECT_EQ(0, TagAccess::GetArrayU32(pid(), "Motor01", "AR", count, values));
        EXPECT_EQ(2u, count);
        uint32_t first = 0;
        EXPECT_EQ(0, TagAccess::GetFieldU32(pid(), "Motor01", "AR", first));
        EXPECT_EQ(7u, first) << "a scalar read of an array gives its first element";
        double real = 0;
        EXPECT_EQ(0, TagAccess::GetFieldDouble(pid(), "Motor01", "DB", real));
        EXPECT_EQ(0.25, real);

        std::string text = "unchanged";
        EXPECT_EQ(0, TagAccess::GetFieldString(pid(), "Motor01", "TY", text));
        EXPECT_EQ("BLDC", text);
        EXPECT_EQ(0, TagAccess::GetFieldString(pid(), "Motor01", "EM", text));
        EXPECT_EQ("", text);
        std::string names;
        EXPECT_EQ(0, TagAccess::GetFieldNames(pid(), "Motor01", names));
        EXPECT_EQ("AR, SH, TY, EM, DB", names);

        uint16_t u16 = 77;
        count = 10;
        const struct
        {
            const char* what;
            int32_t result;
            int32_t expected;
        } cases[] = {
            {"another type", TagAccess::GetFieldU16(pid(), "Motor01", "SH", u16), 612},
            {"an array of another type", TagAccess::GetArrayU8(pid(), "Motor01", "AR", count, nullptr), 612},
            {"a number read as text", TagAccess::GetFieldString(pid(), "Motor01", "AR", text), 612},
            {"no such field", TagAccess::GetFieldU16(pid(), "Motor01", "XX", u16), 613},
            {"a key of three letters", TagAccess::SetFieldU8(pid(), "Motor01", "LRX", 3), 613},
            {"an unknown tag", TagAccess::GetFieldU16(pid(), "Motor09", "SH", u16), 616},
            {"no room", TagAccess::SetArrayU8(pid(), "Motor01", "BG", 90, std::vector<uint8_t>(90).data()), 617},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(c.expected, c.result);
        }
        EXPECT_EQ(77u, u16) << "failed reads leave the value alone";
        EXPECT_EQ(0u, count);
        EXPECT_EQ(0, TagAccess::DeleteField(pid(), "Motor01", "AR"));
        EXPECT_EQ(613, TagAccess::DeleteField(pid(), "Motor01", "AR"));
        EXPECT_EQ(0, TagAccess::ClearFields(pid(), "Motor01"));
        EXPECT_EQ(0, TagAccess::GetFieldNames(pid(), "Motor01", names));
        EXPECT_EQ("", names);
    });
}

TEST_F(TagAccessTest, FieldsOutliveADeactivationInTheTag)
{
    Activate();
    InBlock([&] {
        EXPECT_EQ(0, TagAccess::SetFieldU16(pid(), "Motor01", "DV", 6155));
        EXPECT_EQ(0, TagAccess::Deactivate(pid(), "Motor01"));
        uint16_t value = 0;
        EXPECT_EQ(611, TagAccess::GetFieldU16(pid(), "Motor01", "DV", value));
    });
    Activate();
    InBlock([&] {
        uint16_t value = 0;
        EXPECT_EQ(0, TagAccess::GetFieldU16(pid(), "Motor01", "DV", value));
        EXPECT_EQ(6155u, value);
    });
}

TEST_F(TagAccessTest, AnErrorReachesTheClientAfterItsRead)
{
    Activate();
    InBlock([&] {
        OSUtil::Send(new TagClientRegistrationSig("Motor01", OSUtil::GetCurrentPid()), pid());
        auto* error = new TagErrorSig(block, "Motor01");
        error->setError(618);
        OSUtil::Send(error, pid());
        SigBase* signal = OSUtil::Receive(nullptr, WAIT_UNTIL_BOUND_MS);
        auto* event = signalCast<TagEventSig>(signal);
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(TagEventSig::EVENT_ERROR, event->getEvent());
        EXPECT_EQ(0, event->getCapacity());
        signal->free();
        uint16_t value = 0;
        EXPECT_EQ(618, TagAccess::GetFieldU16(pid(), "Motor01", "DV", value));
    });
}

TEST(EETagHandler, RegistrationChecksNameAndType)
{
    PanicRecorder panics;
    EETagHandler handler;
    EXPECT_EQ(&handler, EETagHandler::Instance());
    handler.RegisterTag("Motor001x", 1, 1, true);
    handler.RegisterTag("Motor01", 7, 1, true);
    EXPECT_EQ((std::vector<std::string>{"EETagHandler: tag name too long", "EETagHandler: invalid eeprom type"}),
              panics.Texts());
}

TEST(EETagHandler, NoInstanceIsFatal)
{
    PanicRecorder panics;
    EXPECT_EQ(nullptr, EETagHandler::Instance());
    EXPECT_EQ(std::vector<std::string>{"EETagHandler: Instance does not exist."}, panics.Texts());
}

namespace
{
// A stand-in for the tag handler that counts the status queries it answers (always status 0).
TEST(TagAccessWaitTest, AWaitQueriesAtMostOnceMoreThanItPauses)
{
    std::atomic<int> queries{0};
    std::atomic<bool> done{false};
    FunctionProcess handler("TagStatusCounter", [&] {
        while (!done)
            if (SigBase* signal = OSUtil::Receive(nullptr, 10))
            {
                if (auto* status = signalCast<TagStatusCmdSig>(signal))
                {
                    ++queries;
                    status->setStatus(0);
                }
                signal->ReturnToSender();
            }
    });
    const struct
    {
        int32_t timeoutMs;
        int32_t wanted;
        int32_t result;
        int queries;
    } cases[] = {{250, 2, 610, 3}, {0, 2, 610, 1}, {99, 2, 610, 1}, {1000, 0, 0, 1}};
    for (const auto& c : cases)
    {
        queries = 0;
        int32_t result = -1;
        FunctionProcess client("TagWaiter", [&] {
            result = TagAccess::WaitForStatus(handler.Pid(), "T", c.wanted, c.timeoutMs);
        });
        EXPECT_TRUE(WaitUntil([&] { return client.Finished(); }));
        EXPECT_EQ(c.result, result) << c.timeoutMs;
        EXPECT_EQ(c.queries, queries.load()) << c.timeoutMs;
    }
    done = true;
}
}  // namespace

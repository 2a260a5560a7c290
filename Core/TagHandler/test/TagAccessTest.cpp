#include "EETagHandler.h"
#include "FunctionProcess.h"
#include "OSUtilReceive.h"
#include "PanicRecorder.h"
#include "TagAccess.h"
#include "TagEventSig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int32_t PID = -1;  // the handler of this host needs no process id

class TagAccessTest : public ::testing::Test
{
protected:
    TagAccessTest() { handler.RegisterTag("Motor01", 1, 1, true); }

    // Activates the tag from a process of its own and answers the status of the event it got back.
    int32_t ActivateAndReceive()
    {
        int32_t status = -1;
        FunctionProcess client("TagClient", [&] {
            EXPECT_EQ(0, TagAccess::Activate(PID, "Motor01"));
            SigBase* signal = OSUtil::Receive(nullptr, WAIT_UNTIL_BOUND_MS);
            if (auto* event = signalCast<TagEventSig>(signal))
                status = static_cast<int32_t>(event->getStatus());
            if (signal != nullptr)
                signal->free();
        });
        EXPECT_TRUE(WaitUntil([&] { return client.Finished(); }));
        return status;
    }

    EETagHandler handler;
};
}

TEST_F(TagAccessTest, ActivationMakesTheTagReadyAndTellsTheClient)
{
    EXPECT_EQ(EETagHandler::STATUS_INACTIVE, TagAccess::GetStatus(PID, "Motor01"));
    uint32_t value = 0;
    EXPECT_EQ(611, TagAccess::GetFieldU32(PID, "Motor01", "PP", value));
    EXPECT_EQ(0, ActivateAndReceive());
    EXPECT_EQ(EETagHandler::STATUS_READY, TagAccess::GetStatus(PID, "Motor01"));
    EXPECT_EQ(0, TagAccess::WaitForStatus(PID, "Motor01", EETagHandler::STATUS_READY, 10000));
    EXPECT_EQ(TagAccess::RESULT_UNKNOWN_TAG, TagAccess::Activate(PID, "Motor02"));
}

TEST_F(TagAccessTest, FieldsAreTypedAndChecked)
{
    ActivateAndReceive();
    EXPECT_EQ(0, TagAccess::SetFieldU32(PID, "Motor01", "PP", 0x100004));
    EXPECT_EQ(0, TagAccess::SetFieldU16(PID, "Motor01", "DV", 6155));
    EXPECT_EQ(0, TagAccess::SetFieldString(PID, "Motor01", "TY", std::string("BLDC\0rest", 9)));

    uint32_t u32 = 0;
    uint16_t u16 = 7;
    uint8_t u8 = 0;
    std::string text;
    EXPECT_EQ(0, TagAccess::GetFieldU32(PID, "Motor01", "PP", u32));
    EXPECT_EQ(0x100004u, u32);
    EXPECT_EQ(0, TagAccess::GetFieldU16(PID, "Motor01", "DV", u16));
    EXPECT_EQ(6155u, u16);
    EXPECT_EQ(0, TagAccess::GetFieldString(PID, "Motor01", "TY", text));
    EXPECT_EQ("BLDC", text);  // a text ends at its first zero byte

    const struct
    {
        const char* what;
        int32_t result;
        int32_t expected;
    } cases[] = {
        {"another type", TagAccess::GetFieldU8(PID, "Motor01", "DV", u8), 612},
        {"a number read as text", TagAccess::GetFieldString(PID, "Motor01", "PP", text), 612},
        {"no such field", TagAccess::GetFieldU16(PID, "Motor01", "EA", u16), 613},
        {"an unknown tag", TagAccess::GetFieldU16(PID, "Motor09", "DV", u16), 616},
        {"a key of three letters", TagAccess::SetFieldU8(PID, "Motor01", "LRX", 3), 613},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, c.result);
    }
    EXPECT_EQ(6155u, u16);  // failed reads leave the value alone
}

TEST_F(TagAccessTest, AnEmptyFieldReadAsOneValueIsASizeMismatch)
{
    ActivateAndReceive();
    std::vector<uint8_t> none;
    ASSERT_EQ(0, handler.writeField("Motor01", "NC", TagAccess::TYPE_U16, none));
    uint16_t value = 5;
    EXPECT_EQ(TagAccess::RESULT_SIZE_MISMATCH, TagAccess::GetFieldU16(PID, "Motor01", "NC", value));
    EXPECT_EQ(5u, value);
}

TEST_F(TagAccessTest, WaitingForAStatusThatNeverComesTimesOut)
{
    // An unknown tag has status 5 on every query; a time-out below 100 ms queries once.
    EXPECT_EQ(EETagHandler::STATUS_INVALID, TagAccess::GetStatus(PID, "Motor09"));
    EXPECT_EQ(TagAccess::RESULT_STATUS_TIMEOUT, TagAccess::WaitForStatus(PID, "Motor09", 2, 0));
    EXPECT_EQ(TagAccess::RESULT_STATUS_TIMEOUT, TagAccess::WaitForStatus(PID, "Motor01", 2, 99));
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
    EXPECT_EQ(EETagHandler::STATUS_INVALID, handler.getStatus("Motor01"));
}

TEST(EETagHandler, NoInstanceIsFatal)
{
    PanicRecorder panics;
    EXPECT_EQ(nullptr, EETagHandler::Instance());
    EXPECT_EQ(std::vector<std::string>{"EETagHandler: Instance does not exist."}, panics.Texts());
}

/*
 * Checks the defaults of SigProcessCtrl and the body it has in a stream: the common header, a
 * command word and an argument word. The body functions of SignalCodec leave out the class id, so
 * the reader is told the class separately.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SignalType.h"
#include "SigProcessCtrl.h"
#include "SignalCodec.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SigProcessCtrlTest, NewSignalAsksForNothing)
{
    SigProcessCtrl control;
    EXPECT_EQ(control.getCommand(), SigProcessCtrl::COMMAND_NONE);
    // The bare number is checked as well because it is what travels in the stream. An empty
    // request is 2, not 0, so a zeroed command word does not mean "nothing".
    EXPECT_EQ(control.getCommand(), 2);
    EXPECT_EQ(control.getArgument(), nullptr);
    EXPECT_EQ(control.getType().getClassId(), 2u);
}

TEST(SigProcessCtrlTest, KillRequestTravelsAsHeaderCommandAndArgument)
{
    SigProcessCtrl control;
    control.setCommand(SigProcessCtrl::COMMAND_KILL);
    Bytes expected(SigBase::HEADER_SIZE, 0x00);
    expected.insert(expected.end(), {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
    Bytes bytes(SignalCodec::measureBody(control));
    ASSERT_TRUE(SignalCodec::writeBody(control, bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(bytes, expected);

    SigProcessCtrl* read = signalCast<SigProcessCtrl>(SignalCodec::readBody(
        SigProcessCtrl::CLASS_ID, bytes.data(), static_cast<uint32_t>(bytes.size()), SignalCodec::Origin::Program));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getCommand(), SigProcessCtrl::COMMAND_KILL);
    EXPECT_EQ(read->getArgument(), nullptr);
    read->free();
}

TEST(SigProcessCtrlTest, ProcessObjectNeverComesOutOfAStream)
{
    Bytes bytes(SigBase::HEADER_SIZE, 0x00);
    // Command word 0 reads as COMMAND_START. The argument word 0x12345678 is deliberately not
    // zero: it must be dropped and not turned into a pointer to a process object.
    bytes.insert(bytes.end(), {0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78});
    SigProcessCtrl* read = signalCast<SigProcessCtrl>(SignalCodec::readBody(
        SigProcessCtrl::CLASS_ID, bytes.data(), static_cast<uint32_t>(bytes.size()), SignalCodec::Origin::Outside));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getCommand(), SigProcessCtrl::COMMAND_START);
    EXPECT_EQ(read->getArgument(), nullptr);
    read->free();
}

}  // namespace

/*
 * Checks how the fields of a motor tag travel into a motor's register block and back. The gain
 * registers start out at the marker value 0x77, so a register the tag leaves alone can be told
 * from one it writes. Tests that need a tag go through Activate, which registers it in a process
 * of its own and runs the test's body on the tag event that arrives there; the others call the tag
 * straight from the test's thread. Results are read back from the registers through Motor or from
 * the tag's getters.
 */
#include "BLDCTestSupport.h"
#include "OSUtilProcessInfo.h"
#include "FunctionProcess.h"
#include "OSUtilReceive.h"
#include "TagAccess.h"
#include "TagCore.h"
#include "TagEventSig.h"
#include "TestFpga.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using D = BLDCMotorDrive;
constexpr uint32_t MOTOR = BLDCAxisRegisters::MOTOR_BASE;
// The order counts: ActivationTypeOneWritesTheFixedDefaults pairs its expected values with these
// offsets by index, so a change here needs the same change there.
const uint32_t gainOffsets[] = {D::OFFSET_POS_P_GAIN, D::OFFSET_POS_D_GAIN, D::OFFSET_SF, D::OFFSET_SPD_P_GAIN,
                                D::OFFSET_SPD_I_GAIN, D::OFFSET_IF,        D::OFFSET_IP, D::OFFSET_II};

class BLDCMotorTagTest : public ::testing::Test
{
protected:
    BLDCMotorTagTest()
    {
        for (uint32_t offset : gainOffsets)
            fpga.Set(MOTOR, offset, 0x77);
    }

    // Registers and activates the tag in a process of its own, then hands the tag event the tag handler
    // sent to that process to body.
    void Activate(const std::function<void(const TagEventSig&)>& body)
    {
        tag.registerEepromTag(0);  // 480 bytes of user data hold every field of a motor type
        FunctionProcess device("TagDevice", [&] {
            // Registering and receiving have to stay in the same process, because the tag handler
            // sends its event to the process that registered.
            tag.registerTag(1, HANDLER_PID);
            SigBase* signal = OSUtil::Receive(nullptr, WAIT_UNTIL_BOUND_MS);
            auto* event = signalCast<TagEventSig>(signal);
            EXPECT_NE(nullptr, event);
            // On a timeout or a signal of another kind the expectation above fails and body is
            // skipped. The event is valid only while body runs, since the signal is freed right
            // after it.
            if (event != nullptr)
                body(*event);
            if (signal != nullptr)
                signal->free();
        });
        // Waiting for the process to end lets the caller check registers and tag as soon as
        // Activate returns, and keeps body, captured by reference, alive while it is used.
        EXPECT_TRUE(WaitUntil([&] { return device.Finished(); }));
    }
    uint32_t Motor(uint32_t offset) { return fpga.Get(MOTOR, offset); }

    // The declaration order matters: HANDLER_PID is taken from tags, and tag is given the address
    // of a member of fpga, so both have to be built before tag and outlive it.
    TestFpga fpga;
    // The tag processes in the test's own block, where the tag is registered and reached.
    TagCore tags{OSUtil::GetCurrentBlock()};
    const int32_t HANDLER_PID = tags.Pid();
    BLDCMotorTag tag{&fpga.fpga, MOTOR, 7, 0};
};
}

TEST_F(BLDCMotorTagTest, ANewTagHasTheDefaults)
{
    EXPECT_EQ("Motor07", tag.getTagName());
    // The product is about 13942.6, so the fraction is cut and not rounded up to 13943.
    EXPECT_EQ(13942, tag.getDefaultCurrent());  // 3.5 x 1.15f x 3464
    EXPECT_EQ(3350, tag.getDefaultVoltage());
    EXPECT_EQ(-1, tag.getTagHandlerPid());
    EXPECT_STREQ("TY", BLDCMotorTag::fieldNames[15]);
    EXPECT_STREQ("", BLDCMotorTag::fieldNames[16]);
}

TEST_F(BLDCMotorTagTest, AnEmptyTagKeepsTheGainsAndGivesTheFallbacks)
{
    Activate([&](const TagEventSig& event) { tag.readTagIntoRegisters(&event); });
    for (uint32_t offset : gainOffsets)
        EXPECT_EQ(0x77u, Motor(offset)) << offset;
    EXPECT_EQ(3u, Motor(D::OFFSET_LR));
    // A new tag starts with 3350 and 13942, so the two different values here show that the read
    // replaced them with its fallbacks.
    EXPECT_EQ(5350, tag.getDefaultVoltage());
    EXPECT_EQ(4330, tag.getDefaultCurrent());
    EXPECT_EQ(21845u, Motor(D::OFFSET_ENCODER_ALIGNMENT));
    // Valid means that the event arrived without an error, not that the tag holds any fields.
    EXPECT_TRUE(tag.isTagDataValid());
}

TEST_F(BLDCMotorTagTest, TheTagsFieldsGoIntoTheRegisters)
{
    Activate([&](const TagEventSig& event) {
        // The fields have to be written before readTagIntoRegisters runs, as the registers take
        // what the tag holds at that moment.
        TagAccess::SetFieldU32(HANDLER_PID, "Motor07", "PP", 0x40000);
        TagAccess::SetFieldU32(HANDLER_PID, "Motor07", "II", 0x30002);
        TagAccess::SetFieldU8(HANDLER_PID, "Motor07", "LR", 5);
        TagAccess::SetFieldU16(HANDLER_PID, "Motor07", "DV", 6000);
        TagAccess::SetFieldU16(HANDLER_PID, "Motor07", "DC", 3000);
        tag.readTagIntoRegisters(&event);
    });
    EXPECT_EQ(0x40000u, Motor(D::OFFSET_POS_P_GAIN));
    EXPECT_EQ(0x30002u, Motor(D::OFFSET_II));
    // A field that was not written leaves its register alone, even though other gains are loaded
    // in the same read.
    EXPECT_EQ(0x77u, Motor(D::OFFSET_SF));
    EXPECT_EQ(5u, Motor(D::OFFSET_LR));
    EXPECT_EQ(6000, tag.getDefaultVoltage());
    EXPECT_EQ(3000, tag.getDefaultCurrent());
}

TEST_F(BLDCMotorTagTest, ActivationTypeOneWritesTheFixedDefaults)
{
    Activate([&](const TagEventSig& event) { tag.writeDefaultsIntoRegisters(&event); });
    // The second value is 0 and replaces the 0x77 in OFFSET_POS_D_GAIN: the fixed defaults do
    // write a zero gain, unlike the setters in GainsOfZeroAreNotWritten.
    const uint32_t defaults[] = {0x100004, 0, 0x10000, 0x1C00007, 0x10007, 0xF00007, 0x140002, 0x30002};
    for (size_t i = 0; i < std::size(gainOffsets); ++i)
        EXPECT_EQ(defaults[i], Motor(gainOffsets[i])) << gainOffsets[i];
    EXPECT_EQ(3u, Motor(D::OFFSET_LR));
}

TEST_F(BLDCMotorTagTest, ATagEventWithAnErrorLeavesTheDataInvalid)
{
    TagEventSig failed("Motor07");
    failed.setEvent(TagEventSig::EVENT_ERROR);
    tag.readTagIntoRegisters(&failed);
    EXPECT_FALSE(tag.isTagDataValid());
    // Even a failed event sets this register to its fallback 3, while gains and alignment stay as
    // they were.
    EXPECT_EQ(3u, Motor(D::OFFSET_LR));
    EXPECT_EQ(0x77u, Motor(D::OFFSET_POS_P_GAIN));
    EXPECT_EQ(0u, Motor(D::OFFSET_ENCODER_ALIGNMENT));
}

TEST_F(BLDCMotorTagTest, WithoutATagFieldsAreSkipped)
{
    tag.registerTag(0, HANDLER_PID);
    EXPECT_EQ(0u, Motor(D::OFFSET_ENCODER_ALIGNMENT));
    EXPECT_EQ(BLDCMotorTag::INVALID_ENCODER_ALIGNMENT, tag.applyEncoderAlignment());
    EXPECT_EQ(0, tag.setEncoderAlignment(5181));
    EXPECT_EQ(5181u, Motor(D::OFFSET_ENCODER_ALIGNMENT));
    // The getter answers 0 without touching its argument here, which the start value 9 makes
    // visible. The return value alone does not tell a caller that an alignment was read.
    uint16_t alignment = 9;
    EXPECT_EQ(0, tag.GetEncoderAlignment(alignment));
    EXPECT_EQ(9, alignment);
    EXPECT_EQ(0, tag.setDefaultVoltage(4000));
    EXPECT_EQ(4000, tag.readDefaultVoltage());
}

TEST_F(BLDCMotorTagTest, CalibrationWritesTheAlignmentToTagAndRegister)
{
    Activate([&](const TagEventSig&) {
        EXPECT_EQ(0, tag.setEncoderAlignment(5181));
        uint16_t alignment = 0;
        EXPECT_EQ(0, tag.GetEncoderAlignment(alignment));
        EXPECT_EQ(5181, alignment);
    });
    // The body does not call readTagIntoRegisters, so the register value comes from
    // setEncoderAlignment itself.
    EXPECT_EQ(5181u, Motor(D::OFFSET_ENCODER_ALIGNMENT));
}

TEST_F(BLDCMotorTagTest, SetMotorTypeWritesTypeParametersAndATimeStampOnce)
{
    EXPECT_EQ(0, tag.SetMotorType(0));
    // Type 0 is accepted and type 5 is refused as unknown; neither changes the gains.
    EXPECT_EQ(BLDCMotorTag::UNKNOWN_MOTOR_TYPE, tag.SetMotorType(5));
    EXPECT_EQ(0x77u, Motor(D::OFFSET_POS_P_GAIN));
    Activate([&](const TagEventSig&) {
        EXPECT_EQ(0, tag.SetMotorType(192));
        std::string name;
        EXPECT_EQ(0, tag.GetMotorName(name));
        EXPECT_EQ("BLDC36P16A-H91-FB", name);
        uint32_t stamp = 0;
        EXPECT_EQ(0, TagAccess::GetFieldU32(HANDLER_PID, "Motor07", "TI", stamp));
        EXPECT_NE(0u, stamp);
        uint32_t pp = 0;
        EXPECT_EQ(0, TagAccess::GetFieldU32(HANDLER_PID, "Motor07", "PP", pp));
        EXPECT_EQ(0x40000u, pp);
        uint16_t dv = 0;
        EXPECT_EQ(0, TagAccess::GetFieldU16(HANDLER_PID, "Motor07", "DV", dv));
        EXPECT_EQ(6155, dv);

        // A recognisable stamp replaces the real one, so that setting the same type again would
        // show if it wrote a new time.
        TagAccess::SetFieldU32(HANDLER_PID, "Motor07", "TI", 12345);
        EXPECT_EQ(0, tag.SetMotorType(192));
        EXPECT_EQ(0, TagAccess::GetFieldU32(HANDLER_PID, "Motor07", "TI", stamp));
        EXPECT_EQ(12345u, stamp);
    });
    EXPECT_EQ(0x10001u, Motor(D::OFFSET_POS_D_GAIN));
    EXPECT_EQ(3u, Motor(D::OFFSET_LR));
    EXPECT_EQ(3464, tag.getDefaultCurrent());
}

TEST_F(BLDCMotorTagTest, GainsOfZeroAreNotWritten)
{
    tag.registers().setSpeedGains(0x10, 0, 0);
    // The zero comes first here and last in the call above, which shows that a zero skips its own
    // register and not the ones after it.
    tag.registers().setControllerFilterRegisters(0, 0x20);
    EXPECT_EQ(0x10u, Motor(D::OFFSET_SPD_P_GAIN));
    EXPECT_EQ(0x77u, Motor(D::OFFSET_SPD_I_GAIN));
    EXPECT_EQ(0x77u, Motor(D::OFFSET_SF));
    EXPECT_EQ(0x77u, Motor(D::OFFSET_POS_P_GAIN));
    EXPECT_EQ(0x20u, Motor(D::OFFSET_POS_D_GAIN));
}

// The controller's mode registers take what they are given, 0 included: base + 64, 68 and 56.
TEST_F(BLDCMotorTagTest, TheModeRegistersAreWrittenAsGivenZeroIncluded)
{
    tag.registers().setControllerModeRegisters(0x31, 0x32, 0);
    EXPECT_EQ(0x31u, Motor(64));
    EXPECT_EQ(0x32u, Motor(68));
    EXPECT_EQ(0u, Motor(56));
    EXPECT_EQ(0x77u, Motor(D::OFFSET_POS_P_GAIN));
}

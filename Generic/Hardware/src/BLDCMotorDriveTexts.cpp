/*
 * Turns the status words, state records and codes of the motor drive into text for people to read.
 * Status words are tested bit by bit, and a set bit adds its piece to the result; numeric codes
 * are looked up, with a fixed fallback for a value without a name. The move and thermal texts read
 * the drive's own members and so show the values found at the moment of the call; no lock is taken
 * here.
 */
#include "BLDCMotorDrive.h"

#include <iterator>
#include <sstream>

namespace
{
// One row of the table below: a mask and its two spellings. The separator belongs to the spelling,
// because the loop adds nothing between pieces.
struct BitText
{
    uint32_t bit;
    const char* longText;
    const char* shortText;
};

using TM = BLDCMotorDrive::TransientMonitorState;
using DS = BLDCMotorDrive::DriveStatusFlags;

// Rows are tried from top to bottom, so their order fixes the order of the pieces in the text,
// whatever the bit positions are.
constexpr BitText monitorBits[] = {
    {TM::EXPECT_BLOCKING, "expect blocking|", "Blk!|"},
    {TM::SETTLE_CTRL, "settle ctrl.|", "Stle!|"},
    {TM::CHECK_CTRL_DECAY, "check ctrl. decay|", "Dcy!|"},
    {TM::MOVE, "move|", "Move-|"},
    {TM::TERMINATED, "terminated|", "Term.-|"},
    {TM::CHECKING_BLOCK, "checking block|", "Blk?"},
    {TM::CHECKING_CTRL_DECAY, "checking ctrl. decay|", "Dcy?"},
    {TM::SETTLING_ZONE, "settl. zone|", "StlZn.|"},
    {TM::DROP_ZONE, "drop zone|", "DrpZn.|"},
    {TM::ARRIVED, "arrived|", "Arrvd.|"},
    {TM::DECAYED, "decayed|", "Dcyd.|"},
    {TM::BLOCKED_POS, "blocked pos|", "BlkdPos.|"},
    {TM::BLOCKED_CURR, "blocked curr|", "BlkdCurr.|"},
    {TM::ABORTED, "aborted|", "Abrt.|"},
    {TM::ERR_BLOCKED_POS, "ERR BLOCKED POS|", "ERRBLCKDPOS.|"},
    {TM::ERR_BLOCKED_CURR, "ERR BLOCKED CURR|", "ERRBLCKDCURR.|"},
    {TM::ERR_LOW_CURR, "ERR LOW CURR|", "ERRLOWCURR.|"},
};

// Joins the pieces of the rows whose bit is set. A state of MOVE, TERMINATED and ARRIVED gives
// "move|terminated|arrived|" in the long form and "Move-|Term.-|Arrvd.|" in the short one. Zero
// gives an empty text, and bits without a row are left out.
std::string monitorText(uint32_t state, bool shortForm)
{
    std::string text;
    for (const BitText& item : monitorBits)
        if ((state & item.bit) != 0)
            text += shortForm ? item.shortText : item.longText;
    return text;
}

// Breaks a text form into lines continued with four blanks.
constexpr const char* NEXT_LINE = "\n    ";
}

std::string BLDCMotorDrive::transientMonitorStateText(uint32_t state)
{
    return monitorText(state, false);
}

std::string BLDCMotorDrive::transientMonitorStateShortText(uint32_t state)
{
    return monitorText(state, true);
}

// The index bit is named when it is clear, not when it is set, so a status of 0 reads
// "NoIdx|off|". POSMODE hides RUNMODE when both are set.
std::string BLDCMotorDrive::driveStatusText(uint32_t status)
{
    std::string text;
    if ((status & DS::INDEX_FOUND) == 0)
        text += "NoIdx|";
    text += (status & DS::ON) != 0 ? "ON|" : "off|";
    if ((status & DS::POSMODE) != 0)
        text += "posmode|";
    else if ((status & DS::RUNMODE) != 0)
        text += "runmode|";
    static constexpr struct
    {
        uint32_t bit;
        const char* text;
    } further[] = {{DS::MOVING, "moving|"},          {DS::POSDEV, "posdev|"},       {DS::ERR_POSDEV, "ERR_POSDEV|"},
                   {DS::ERR_OVRTEMP, "ERR_OVRTEMP|"}, {DS::ERR_OVRCURR, "ERR_OVRCURR|"}, {DS::ERRHW_POS, "ERRHW_POS|"},
                   {DS::ERRHW_ENC, "ERRHW_ENC|"}};
    for (const auto& item : further)
        if ((status & item.bit) != 0)
            text += item.text;
    return text;
}

std::string BLDCMotorDrive::moveStateText() const
{
    const MoveState& m = moveState;
    std::ostringstream out;
    // std::hex stays in force on the stream until it is changed, so std::dec must follow
    // FPGAStatus; otherwise the integers after it would print in hex too. A status of 255 appears
    // as ff, without a prefix.
    out << " ElapsedTicks=" << m.ElapsedTicks << ", StartPos=" << m.StartPos << ", CurrPos=" << m.CurrPos
        << ", LastPos=" << m.LastPos << ", TargetPos=" << m.TargetPos << NEXT_LINE << "FPGAStatus=" << std::hex
        << m.FPGAStatus << std::dec << NEXT_LINE << "RemainingDistance=" << m.RemainingDistance
        << ", LastRemainingDistance=" << m.LastRemainingDistance << NEXT_LINE << "TripPerTick=" << m.TripPerTick
        << ", TripToTargetPerTick=" << m.TripToTargetPerTick << NEXT_LINE
        << "DropZoneSpeed_cntsPerTick=" << m.DropZoneSpeed_cntsPerTick << NEXT_LINE
        << "StartupCounterLimit=" << m.StartupCounterLimit << ", BlockCounterLimit=" << m.BlockCounterLimit
        << ", BlockDetSpeed_cntsPerTick=" << m.BlockDetSpeed_cntsPerTick << ", BlockCounter=" << m.BlockCounter
        << NEXT_LINE << "CtrlDecayCounterLimit_Block=" << m.CtrlDecayCounterLimit_Block
        << ", CtrlDecayCounterLimit_Decay=" << m.CtrlDecayCounterLimit_Decay
        << ", CtrlDecayCounter_Block=" << m.CtrlDecayCounter_Block
        << ", CtrlDecayCounter_Decay=" << m.CtrlDecayCounter_Decay << NEXT_LINE
        << "CurrentLowCounterLimit=" << m.CurrentLowCounterLimit << ", CurrentLowCounter=" << m.CurrentLowCounter
        << NEXT_LINE << "CurrentStatistics: " << m.statistics.text();
    return out.str();
}

std::string BLDCMotorDrive::thermalStateText() const
{
    const ThermalState& s = thermalState;
    std::ostringstream out;
    out << " Current=" << s.current_mA << NEXT_LINE << "PosDevCounterLimit=" << s.PosDevCounterLimit
        << ", PosDevCounter=" << s.PosDevCounter << NEXT_LINE
        << "ThermalSim_TempAboveAmbient=" << s.ThermalSim_TempAboveAmbient
        << ", ThermalSim_TempAbs=" << s.ThermalSim_TempAbs;
    return out.str();
}

// Returns string literals, so the pointer stays valid for the life of the program and must not be
// freed.
const char* BLDCMotorDrive::resultText(int32_t code)
{
    switch (code)
    {
    case RA_DONE:
        return "RA_DONE";
    case RE_UNEXPECTED_BLOCKED:
        return "RE_UNEXPECTED_BLOCKED";
    case RE_EXPECTED_BLOCK_FAILED:
        return "RE_EXPECTED_BLOCK_FAILED";
    case RE_POSITION_DEVIATION:
        return "RE_POSITION_DEVIATION";
    case RE_OVER_TEMP:
        return "RE_OVER_TEMP";
    case RE_POSITION_LIMIT_ERROR:
        return "RE_POSITION_LIMIT_ERROR";
    case RE_ENCODER_FAILED:
        return "RE_ENCODER_FAILED";
    case RE_LOW_CURRENT_MOVE:
        return "RE_LOW_CURRENT_MOVE";
    case RE_OVER_CURRENT:
        return "RE_OVER_CURRENT";
    default:
        return "???";
    }
}

// A flag other than the two tested here, known or not, reads as the error name.
const char* BLDCMotorDrive::transientMonitorResultFlagName(int32_t flag)
{
    if (flag == BLDCMD_TM_RESFL_NONE)
        return "BLDCMD_TM_RESFL_NONE";
    if (flag == BLDCMD_TM_RESFL_ABORTED)
        return "BLDCMD_TM_RESFL_ABORTED";
    return "BLDCMD_TM_RESFL_ERROR";
}

const char* BLDCMotorDrive::modeName(int32_t mode)
{
    static constexpr const char* names[] = {"PWM",         "WOBBLE_A_B",   "WOBBLE_B_C", "WOBBLE_C_A",
                                            "ROT_VOLTAGE", "VOLTAGES",     "VOLTAGE_SIN", "CURRENT",
                                            "CURRENT_SIN", "SPEED",        "SPEED_SIN",   "POSITION",
                                            "POSITION_SIN", "RUN",         "RUN_TEST",    "MODE_MAX"};
    // The mode is the index into the table, so a new mode needs its name at the matching place.
    // Both ends are checked before the access: 15 gives "MODE_MAX", 16 and -1 give "Unknown".
    if (mode < 0 || mode >= static_cast<int32_t>(std::size(names)))
        return "Unknown";
    return names[mode];
}

#include "BLDCMotorTag.h"

#include "BLDCMotorDrive.h"
#include "EETagHandler.h"
#include "FPGADriver.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "TagAccess.h"
#include "TagClientRegistrationSig.h"
#include "TagEventSig.h"
#include "Trace.h"

#include <cstdio>

namespace
{
TraceScope tagScope("BLDCMotorTag");

using D = BLDCMotorDrive;

constexpr uint16_t ENCODER_ALIGNMENT = 21845;
constexpr uint32_t DEFAULT_LR = 3;
constexpr uint16_t FALLBACK_VOLTAGE = 5350;
constexpr uint16_t FALLBACK_CURRENT = 4330;
constexpr int32_t READY_TIMEOUT_MS = 10000;
const char* const MOTOR_TYPE_NAME = "BLDC36P16A-H91-FB";

// The controller parameters in tag order, with their registers and the values of activation type 1 and of
// the motor type.
struct ControllerParameter
{
    const char* key;
    uint32_t offset;
    uint32_t defaultValue;
    uint32_t motorTypeValue;
};
constexpr ControllerParameter controllerParameters[] = {
    {"PP", D::OFFSET_POS_P_GAIN, 0x100004, 0x40000}, {"PD", D::OFFSET_POS_D_GAIN, 0, 0x10001},
    {"SF", D::OFFSET_SF, 0x10000, 0},                {"SP", D::OFFSET_SPD_P_GAIN, 0x1C00007, 0x30001},
    {"SI", D::OFFSET_SPD_I_GAIN, 0x10007, 0x30009},  {"IF", D::OFFSET_IF, 0xF00007, 0},
    {"IP", D::OFFSET_IP, 0x140002, 0x50000},         {"II", D::OFFSET_II, 0x30002, 0x30002},
};
}

const char* const BLDCMotorTag::fieldNames[] = {"PP", "PD", "SF", "SP", "SI", "IF", "IP", "II", "LR",
                                                "DV", "DC", "NC", "EA", "TI", "SN", "TY", ""};

BLDCMotorTag::BLDCMotorTag(FPGADriver* fpga, uint32_t registerBase, uint16_t motorNumber, uint8_t skipActivation)
    : motorRegisters(fpga, registerBase), motorNumber(motorNumber), skipActivation(skipActivation),
      // 3.5 A with 15 % reserve in raw current units; the reserve factor is single precision.
      defaultCurrent(static_cast<uint16_t>(3.5 * 1.15f * 3464))
{
    char name[16];
    std::snprintf(name, sizeof name, "Motor%02i", motorNumber);
    tagName = name;
}

BLDCMotorTag::~BLDCMotorTag()
{
    TRACE_STREAM(tagScope, 1, "BLDCMotorTag::~BLDCMotorTag()");
    tagHandlerPid = -1;
    tagEnabled = 0;
}

void BLDCMotorTag::writeRegister(uint32_t offset, uint32_t value) { motorRegisters.write(offset, value); }

uint32_t BLDCMotorTag::readRegister(uint32_t offset) const { return motorRegisters.read(offset); }

void BLDCMotorTag::registerEepromTag(uint8_t eepromType)
{
    EETagHandler::Instance()->RegisterTag(tagName.c_str(), eepromType, motorNumber, true);
}

void BLDCMotorTag::registerTag(int32_t enabled, int32_t handlerPid)
{
    tagEnabled = enabled;
    tagHandlerPid = handlerPid;
    if (!hasTag())
    {
        applyEncoderAlignment();
        return;
    }
    if (skipActivation != 0)
        return;
    // The calling process is told of the tag's read.
    OSUtil::Send(new TagClientRegistrationSig(tagName, OSUtil::GetCurrentPid()), tagHandlerPid);
    TagAccess::Activate(tagHandlerPid, tagName);
}

bool BLDCMotorTag::beginActivation(const TagEventSig* event)
{
    writeRegister(D::OFFSET_LR, DEFAULT_LR);
    const bool read = event->getEvent() == TagEventSig::EVENT_READ;
    tagDataValid = read ? 1 : 0;
    if (!read || !hasTag() || skipActivation != 0)
        return false;
    tagDataValid = TagAccess::WaitForStatus(tagHandlerPid, tagName, EETagHandler::STATUS_READY, READY_TIMEOUT_MS) == 0;
    return true;
}

void BLDCMotorTag::finishActivation()
{
    uint8_t lr = 0;
    if (TagAccess::GetFieldU8(tagHandlerPid, tagName, "LR", lr) == 0)
        writeRegister(D::OFFSET_LR, lr);
    if (TagAccess::GetFieldU16(tagHandlerPid, tagName, "DV", defaultVoltage) != 0)
        defaultVoltage = FALLBACK_VOLTAGE;
    if (TagAccess::GetFieldU16(tagHandlerPid, tagName, "DC", defaultCurrent) != 0)
        defaultCurrent = FALLBACK_CURRENT;
    tagDataValid = applyEncoderAlignment() == 0 ? 1 : 0;
}

void BLDCMotorTag::readTagIntoRegisters(const TagEventSig* event)
{
    if (!beginActivation(event))
        return;
    for (const ControllerParameter& parameter : controllerParameters)
    {
        uint32_t value = 0;
        if (TagAccess::GetFieldU32(tagHandlerPid, tagName, parameter.key, value) == 0)
            writeRegister(parameter.offset, value);
    }
    finishActivation();
}

void BLDCMotorTag::writeDefaultsIntoRegisters(const TagEventSig* event)
{
    if (!beginActivation(event))
        return;
    for (const ControllerParameter& parameter : controllerParameters)
        writeRegister(parameter.offset, parameter.defaultValue);
    finishActivation();
}

uint32_t BLDCMotorTag::applyEncoderAlignment()
{
    if (!hasTag())
    {
        TRACE_STREAM(tagScope, 1,
                     "invalid encoder alignment [" << tagName << "] " << INVALID_ENCODER_ALIGNMENT << "=" << 0);
        return INVALID_ENCODER_ALIGNMENT;
    }
    TRACE_STREAM(tagScope, 1,
                 "read encoder alignment from TAG [" << tagName << "] (" << "EA" << ") " << ENCODER_ALIGNMENT
                                                     << " -> result " << 0);
    TRACE_STREAM(tagScope, 1,
                 "write encoder alignment to FPGA > [" << tagName << "] 0x" << std::hex
                                                       << motorRegisters.getBase() + D::OFFSET_ENCODER_ALIGNMENT
                                                       << std::dec << "=" << ENCODER_ALIGNMENT);
    writeRegister(D::OFFSET_ENCODER_ALIGNMENT, ENCODER_ALIGNMENT);
    return 0;
}

int32_t BLDCMotorTag::setEncoderAlignment(uint16_t value)
{
    int32_t result = 0;
    if (hasTag())
    {
        result = TagAccess::SetFieldU16(tagHandlerPid, tagName, "EA", value);
        TRACE_STREAM(tagScope, 1,
                     "TAG set: encoder alignment > [" << tagName << "](" << "EA" << ")=" << value << " -> result "
                                                      << result);
    }
    TRACE_STREAM(tagScope, 1,
                 "FPGA set: encoder alignment > 0x"
                     << std::hex << motorRegisters.getBase() + D::OFFSET_ENCODER_ALIGNMENT << std::dec << "=" << value);
    writeRegister(D::OFFSET_ENCODER_ALIGNMENT, value);
    return result;
}

int32_t BLDCMotorTag::GetEncoderAlignment(uint16_t& value)
{
    if (!hasTag())
        return 0;
    const int32_t result = TagAccess::GetFieldU16(tagHandlerPid, tagName, "EA", value);
    TRACE_STREAM(tagScope, 1,
                 "BLDCMotorTag::GetEncoderAlignment(" << value << ") " << tagName << "[" << "EA" << "] = " << result);
    return result;
}

int32_t BLDCMotorTag::GetMotorName(std::string& value)
{
    if (!hasTag())
        return 0;
    const int32_t result = TagAccess::GetFieldString(tagHandlerPid, tagName, "TY", value);
    TRACE_STREAM(tagScope, 1,
                 "BLDCMotorTag::GetMotorName(" << value << ") " << tagName << "[" << "TY" << "] = " << result);
    return result;
}

int32_t BLDCMotorTag::SetMotorType(int32_t type)
{
    if (type == 0)
        return 0;
    if (type != MOTOR_TYPE_BLDC36P16A)
        return UNKNOWN_MOTOR_TYPE;
    const int32_t result = hasTag() ? TagAccess::SetFieldString(tagHandlerPid, tagName, "TY", MOTOR_TYPE_NAME) : 0;
    TRACE_STREAM(tagScope, 1,
                 "BLDCMotorTag::SetMotorType(" << type << "), try set to '" << MOTOR_TYPE_NAME << "', result "
                                               << result);
    if (result != 0)
        return result;
    for (const ControllerParameter& parameter : controllerParameters)
        writeRegister(parameter.offset, parameter.motorTypeValue);
    writeRegister(D::OFFSET_LR, DEFAULT_LR);
    storeControllerParams();
    // 2.8 V in raw voltage units, and 1 A.
    setDefaultVoltage(static_cast<uint16_t>(2.8 * 2198.5185185185182));
    setDefaultCurrent(3464);
    if (hasTag())
    {
        uint32_t timeStamp = 0;
        std::string typeName;
        if (TagAccess::GetFieldU32(tagHandlerPid, tagName, "TI", timeStamp) != 0 &&
            TagAccess::GetFieldString(tagHandlerPid, tagName, "TY", typeName) == 0)
            TagAccess::SetFieldU32(tagHandlerPid, tagName, "TI", static_cast<uint32_t>(OSUtil::GetTime()));
    }
    return result;
}

void BLDCMotorTag::storeControllerParams()
{
    if (!hasTag())
        return;
    for (const ControllerParameter& parameter : controllerParameters)
        TagAccess::SetFieldU32(tagHandlerPid, tagName, parameter.key, readRegister(parameter.offset));
    TagAccess::SetFieldU8(tagHandlerPid, tagName, "LR", static_cast<uint8_t>(readRegister(D::OFFSET_LR)));
}

uint16_t BLDCMotorTag::readDefaultVoltage()
{
    if (hasTag())
    {
        uint16_t value = 0;
        if (TagAccess::GetFieldU16(tagHandlerPid, tagName, "DV", value) == 0)
            defaultVoltage = value;
    }
    return defaultVoltage;
}

uint16_t BLDCMotorTag::readDefaultCurrent()
{
    if (hasTag())
    {
        uint16_t value = 0;
        if (TagAccess::GetFieldU16(tagHandlerPid, tagName, "DC", value) == 0)
            defaultCurrent = value;
    }
    return defaultCurrent;
}

int32_t BLDCMotorTag::setDefaultVoltage(uint16_t value)
{
    defaultVoltage = value;
    return hasTag() ? TagAccess::SetFieldU16(tagHandlerPid, tagName, "DV", value) : 0;
}

int32_t BLDCMotorTag::setDefaultCurrent(uint16_t value)
{
    defaultCurrent = value;
    return hasTag() ? TagAccess::SetFieldU16(tagHandlerPid, tagName, "DC", value) : 0;
}

int32_t BLDCMotorTag::getSerialNumber(std::string& value)
{
    return hasTag() ? TagAccess::GetFieldString(tagHandlerPid, tagName, "SN", value) : 0;
}

int32_t BLDCMotorTag::setSerialNumber(const std::string& value)
{
    return hasTag() ? TagAccess::SetFieldString(tagHandlerPid, tagName, "SN", value) : 0;
}

#pragma once

#include "BLDCMotorRegisters.h"

#include <cstdint>
#include <string>

class FPGADriver;
class TagEventSig;

// The motor's view of its data tag: activates the tag through the tag handler, reads its controller
// parameters, encoder alignment and default drive values into the motor's FPGA register block when the
// tag becomes active, writes calibration results and a motor type back, and writes controller gains
// into the register block on behalf of the drive. Every field access goes through TagAccess; a motor
// without a tag (enabled 0) skips them and answers 0.
//
// All operations run in the axis device's process.
class BLDCMotorTag
{
public:
    // Result of applyEncoderAlignment for a motor without a tag.
    static constexpr uint32_t INVALID_ENCODER_ALIGNMENT = 0x1F0000;
    // Result of SetMotorType for a type it does not know.
    static constexpr int32_t UNKNOWN_MOTOR_TYPE = 1000;
    static constexpr int32_t MOTOR_TYPE_BLDC36P16A = 192;
    // The field keys in tag order, then an empty entry.
    static const char* const fieldNames[];

    BLDCMotorTag(FPGADriver* fpga, uint32_t registerBase, uint16_t motorNumber, uint8_t skipActivation);
    virtual ~BLDCMotorTag();
    BLDCMotorTag(const BLDCMotorTag&) = delete;
    BLDCMotorTag& operator=(const BLDCMotorTag&) = delete;

    void registerEepromTag(uint8_t eepromType);
    // Stores both, then activates the tag (the tag handler reports the tag event later).
    void registerTag(int32_t enabled, int32_t tagHandlerPid);

    // On the tag event: activation type 0 reads the controller parameters from the tag, type 1 writes the
    // fixed defaults. The event stays with the caller.
    void readTagIntoRegisters(const TagEventSig* event);
    void writeDefaultsIntoRegisters(const TagEventSig* event);

    uint32_t applyEncoderAlignment();
    int32_t setEncoderAlignment(uint16_t value);
    int32_t GetEncoderAlignment(uint16_t& value);
    int32_t GetMotorName(std::string& value);
    int32_t SetMotorType(int32_t type);
    void storeControllerParams();

    uint16_t getDefaultVoltage() const { return defaultVoltage; }
    uint16_t getDefaultCurrent() const { return defaultCurrent; }
    uint16_t readDefaultVoltage();
    uint16_t readDefaultCurrent();
    int32_t setDefaultVoltage(uint16_t value);
    int32_t setDefaultCurrent(uint16_t value);
    int32_t getSerialNumber(std::string& value);
    int32_t setSerialNumber(const std::string& value);

    std::string getTagName() const { return tagName; }
    uint16_t getMotorNumber() const { return motorNumber; }
    int32_t getTagHandlerPid() const { return tagHandlerPid; }
    int32_t isTagEnabled() const { return tagEnabled; }
    bool isTagDataValid() const { return tagDataValid != 0; }

    // The motor's register block, which the tag fills and the drive's controller gains go to.
    BLDCMotorRegisters& registers() { return motorRegisters; }

private:
    bool hasTag() const { return tagEnabled != 0; }
    // The steps of activation types 0 and 1 around the controller parameters.
    bool beginActivation(const TagEventSig* event);
    void finishActivation();
    void writeRegister(uint32_t offset, uint32_t value);
    uint32_t readRegister(uint32_t offset) const;

    BLDCMotorRegisters motorRegisters;
    std::string tagName;
    uint16_t motorNumber;
    int32_t tagHandlerPid = -1;
    int32_t tagEnabled = 0;
    uint8_t skipActivation;
    uint8_t tagDataValid = 0;
    uint16_t defaultVoltage = 3350;
    uint16_t defaultCurrent;
};

#pragma once

#include <array>
#include <cstdint>

// One block of up to ten solenoid valves on one FPGA control register: three drive bits per valve
// (valve i in bits 3i to 3i+2), the valve driver's current-flowing flag in bit 30 and its error flag in
// bit 31; three further registers take the driver's parameters, scaled by the block's divisor and scale.
// The block also remembers which valves answered a detection and an error it has seen.
//
// Used by the thread of the valve device that owns it (the module's thread before it is handed over).
// The control register is shared with the driver's flags: a change of a valve's bits is one
// indivisible register change, so that it never writes back a stale copy of flags set meanwhile.
class SolenoidValveNotAborting
{
public:
    static constexpr uint8_t MAX_VALVES = 10;
    static constexpr uint32_t CURRENT_FLOWING = 1u << 30;
    static constexpr uint32_t ERROR = 1u << 31;
    // The largest value register B takes, and the value its scale stands for.
    static constexpr int32_t REGISTER_B_FULL_SCALE = 24000;

    enum Mode : int32_t
    {
        MODE_OPEN = 1,
        MODE_CLOSE = 2,
        MODE_OVERDRIVE = 3,
    };

    // A count above MAX_VALVES is taken as MAX_VALVES: the drive bits of an eleventh valve would be the
    // driver's flags. Every valve starts marked present; registers A, B and C start unset.
    SolenoidValveNotAborting(uint8_t valveCount, uint32_t controlRegister, uint16_t divisor, uint16_t scale);
    virtual ~SolenoidValveNotAborting();

    // Address 0: the register is not written.
    virtual void setRegisterA(uint32_t address) { registerA = address; }
    virtual void setRegisterB(uint32_t address) { registerB = address; }
    virtual void setRegisterC(uint32_t address) { registerC = address; }
    // Puts the mode's drive code into the valve's bits; a valve outside the block changes nothing.
    virtual void setValve(uint8_t valve, int32_t mode);
    // (value + divisor / 2) / divisor.
    virtual void writeRegisterA(int32_t value);
    // The valves of the block whose drive code opens or overdrives them.
    virtual uint32_t getNoOfValvesActive();
    // The value clamped to 0..24000, then (value x scale + 12000) / 24000.
    virtual void writeRegisterB(int32_t value);
    // (value + divisor / 2) / divisor.
    virtual void writeRegisterC(int32_t value);
    virtual bool isCurrentFlowing();
    // The error flag the first time it is seen; false while an error seen before is not cleared.
    virtual bool isErrorSeen();
    virtual bool isError();
    // Clears the driver's error flag and the error seen.
    virtual void clearError();
    virtual void markPresent(uint8_t valve);
    // False for a valve outside the block.
    virtual bool isPresent(uint8_t valve);

    // 3 for open, 1 for close, 7 for overdrive, 0 for any other mode.
    static uint32_t driveCode(int32_t mode);
    // Codes 3 and 7: the valve is open.
    static bool isActiveCode(uint32_t code) { return (code & 6u) != 0; }

    uint8_t getValveCount() const { return valveCount; }
    uint32_t getControlRegister() const { return controlRegister; }

private:
    uint32_t readControl() const;
    static void writeRegister(uint32_t address, uint32_t value);

    uint8_t valveCount;
    uint32_t controlRegister;
    uint32_t registerA = 0;
    uint32_t registerB = 0;
    uint32_t registerC = 0;
    uint16_t divisor;
    uint16_t scale;
    uint8_t errorLatch = 0;
    std::array<uint8_t, MAX_VALVES> present;
};

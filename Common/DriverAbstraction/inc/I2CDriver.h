#pragma once

#include "QueuedDriver.h"

#include <cstdint>

class ParsedCommand;

// The driver of the board's I2C bus ("I2C"), one for the program: a queued driver whose unit 0 is the
// bus. Transfers address a device (0 to 127) and one of its registers (0 to 255). It also offers two
// debug instrument commands, "~I2C" (write) and "~I2C?" (read). Any process may call it; the transfers
// wait for their answer, so their caller must be a process.
class I2CDriver : public QueuedDriver
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t BUS_UNIT = 0;
    static constexpr uint32_t MAX_DEVICE_ADDRESS = 127;
    // The most bytes "~I2C?" reads.
    static constexpr uint32_t MAX_READ_COUNT = 31;

    // Tokens of the instrument commands.
    static constexpr int32_t TOKEN_WRITE = 10700;
    static constexpr int32_t TOKEN_READ = 10701;
    static const char* const SYNTAX_WRITE;
    static const char* const SYNTAX_READ;

    // Panics "2nd instance of I2CDriver" when one exists already; that second object is not the
    // instance.
    I2CDriver();
    // Closes the bus unit (panic "RealTimeClock: I2C CloseUnit failed." when that fails), then ends the
    // driver's processes.
    ~I2CDriver() override;

    // The instance; panics "no instance of I2CDriver" (and answers null) when there is none.
    static I2CDriver* GetInstance();

    // Initialises the driver, opens and starts the bus unit; each step that does not answer 1 panics
    // ("I2C: Init() failed ", "I2C OpenUnit failed.", "RealTimeClock: I2C StartUnit failed.") and the
    // next step runs all the same. Waits for each step, so the caller must be a process.
    void Init();

    // Synchronous transfers with a register of a device on the unit, through the driver's own read and
    // write operations; length: in, the bytes to move; out, the bytes moved. The driver word is
    // (deviceAddress << 25) + reg. A device address above 127 is refused with 0 and nothing is moved.
    // They hide the driver's own Read and Write on purpose: those are reached through DriverBase.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    int32_t Read(uint32_t deviceAddress, uint8_t reg, void* buffer, uint32_t* length, uint32_t unit);
    int32_t Write(uint32_t deviceAddress, uint8_t reg, void* buffer, uint32_t* length, uint32_t unit);
#pragma GCC diagnostic pop

    // Registers the two instrument commands with the command parser (occupancy class "Non
    // Officials"); false when no parser takes registrations.
    bool RegisterCommands();

    // Executes "~I2C" and "~I2C?" on the bus unit; both are acknowledged, any other token is not.
    static void HandleCommand(ParsedCommand& command);

private:
    static uint32_t driverWord(uint32_t deviceAddress, uint8_t reg);
};

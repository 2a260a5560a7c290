/*
 * Runs the I2C bus as a queued driver with one registered instance, and serves the text commands
 * "~I2C" and "~I2C?". Init prepares the bus in a fixed order, driver first, then opening and
 * starting the bus unit, and the destructor stops that unit again. Read and Write pack the device
 * address and the register into one word and pass it to the base operations, waiting for the
 * result. HandleCommand has no object of its own: it finds the instance through the atomic pointer
 * and uses the same Read and Write.
 */
#include "I2CDriver.h"

#include "Assertion.h"
#include "CommandRegistrar.h"
#include "ParsedCommand.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::atomic<I2CDriver*> instance{nullptr};

// Parameters of the commands.
constexpr uint32_t ARG_DEVICE = 0;
constexpr uint32_t ARG_REGISTER = 1;
constexpr uint32_t ARG_DATA = 2;   // the bytes of "~I2C", one repetition each
constexpr uint32_t ARG_COUNT = 2;  // the optional count of "~I2C?"
// The text keeps index 3 even when the optional count at index 2 is left out.
constexpr uint32_t ARG_READ_TEXT = 3;

void writeCommand(I2CDriver& driver, ParsedCommand& command)
{
    // Two arguments precede the data, so five arguments mean three bytes; with two or fewer the
    // loop does not run and the length is 0.
    const int32_t given = command.argCount() - static_cast<int32_t>(ARG_DATA);
    std::vector<uint8_t> bytes;
    for (int32_t repetition = 0; repetition < given; ++repetition)
        bytes.push_back(static_cast<uint8_t>(command.getInt(ARG_DATA, static_cast<uint32_t>(repetition))));
    uint32_t length = static_cast<uint32_t>(bytes.size());
    driver.Write(static_cast<uint32_t>(command.getInt(ARG_DEVICE, 0)),
                 static_cast<uint8_t>(command.getInt(ARG_REGISTER, 0)), bytes.data(), &length, I2CDriver::BUS_UNIT);
}

// The bytes read come back as one text, each byte as two lower-case hexadecimal digits and a blank.
void readCommand(I2CDriver& driver, ParsedCommand& command)
{
    int32_t count = command.argCount() > static_cast<int32_t>(ARG_COUNT) ? command.getInt(ARG_COUNT, 0) : 1;
    count = std::clamp(count, 1, static_cast<int32_t>(I2CDriver::MAX_READ_COUNT));
    // Zeroed, so that bytes the driver leaves unfilled are shown as 00.
    uint8_t bytes[I2CDriver::MAX_READ_COUNT] = {};
    uint32_t length = static_cast<uint32_t>(count);
    driver.Read(static_cast<uint32_t>(command.getInt(ARG_DEVICE, 0)),
                static_cast<uint8_t>(command.getInt(ARG_REGISTER, 0)), bytes, &length, I2CDriver::BUS_UNIT);
    std::string text;
    // The driver may change length: 2 answered of 31 shows two bytes, while 40 answered of 3 still
    // shows three, which keeps the index inside the buffer.
    for (uint32_t index = 0; index < std::min(length, static_cast<uint32_t>(count)); ++index)
    {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", bytes[index]);
        text += hex;
    }
    command.setStr(text.c_str(), ARG_READ_TEXT, 0);
}
}  // namespace

const char* const I2CDriver::SYNTAX_WRITE = "~I2C <inout:Int_0_127><inout:Int_0_255><inout:Int_0_255...>";
const char* const I2CDriver::SYNTAX_READ =
    "~I2C? <inout:Int_0_127><inout:Int_0_255>[<inout:Int_1_31>] <out:String_255>";

I2CDriver::I2CDriver() : QueuedDriver("I2C", 0, PRIORITY)
{
    I2CDriver* none = nullptr;
    // Succeeds only while no instance is registered, so a second object leaves the first in place.
    if (!instance.compare_exchange_strong(none, this))
        PANIC("2nd instance of I2CDriver");
}

I2CDriver::~I2CDriver()
{
    if (StopUnit(BUS_UNIT, true) != 1)
        PANIC("RealTimeClock: I2C CloseUnit failed.");
    I2CDriver* self = this;
    // Compares with this object, so that the end of a refused second one does not unregister the
    // first.
    instance.compare_exchange_strong(self, nullptr);
}

I2CDriver* I2CDriver::GetInstance()
{
    I2CDriver* current = instance.load();
    if (current == nullptr)
        PANIC("no instance of I2CDriver");
    return current;
}

void I2CDriver::Init()
{
    if (DriverInit() != 1)
        PANIC("I2C: Init() failed ");
    if (OpenUnit(BUS_UNIT, 0, nullptr, 0, true) != 1)
        PANIC("I2C OpenUnit failed.");
    if (StartUnit(BUS_UNIT, true) != 1)
        PANIC("RealTimeClock: I2C StartUnit failed.");
}

uint32_t I2CDriver::driverWord(uint32_t deviceAddress, uint8_t reg)
{
    // The address takes the top seven bits: device 104 with register 0x0F gives 0xD000000F.
    return (deviceAddress << 25) + reg;
}

int32_t I2CDriver::Read(uint32_t deviceAddress, uint8_t reg, void* buffer, uint32_t* length, uint32_t unit)
{
    // Address 128 shifted by 25 would wrap to 0 and reach device 0; the refusal leaves buffer and
    // length untouched.
    if (deviceAddress > MAX_DEVICE_ADDRESS)
        return 0;
    // Name lookup on this class would find this register form itself; the base reference selects
    // the operation that takes a unit and a word.
    DriverBase& driver = *this;
    return driver.Read(unit, driverWord(deviceAddress, reg), buffer, length, true);
}

int32_t I2CDriver::Write(uint32_t deviceAddress, uint8_t reg, void* buffer, uint32_t* length, uint32_t unit)
{
    if (deviceAddress > MAX_DEVICE_ADDRESS)
        return 0;
    DriverBase& driver = *this;
    return driver.Write(unit, driverWord(deviceAddress, reg), buffer, length, true);
}

bool I2CDriver::RegisterCommands()
{
    static const CommandRegistrar::Row rows[] = {
        {SYNTAX_WRITE, TOKEN_WRITE, "NULL", &HandleCommand, CommandRegistrar::NON_OFFICIALS},
        {SYNTAX_READ, TOKEN_READ, "NULL", &HandleCommand, CommandRegistrar::NON_OFFICIALS},
    };
    return CommandRegistrar::RegisterSyntaxList(sizeof rows / sizeof rows[0], rows);
}

void I2CDriver::HandleCommand(ParsedCommand& command)
{
    const int32_t token = command.getToken();
    if (token != TOKEN_WRITE && token != TOKEN_READ)
    {
        command.setAck(0);
        return;
    }
    // Acknowledged before the driver is looked up, so the command gets 1 even when no instance
    // exists and nothing is transferred.
    command.setAck(1);
    I2CDriver* driver = GetInstance();
    if (driver == nullptr)
        return;
    if (token == TOKEN_WRITE)
        writeCommand(*driver, command);
    else
        readCommand(*driver, command);
}

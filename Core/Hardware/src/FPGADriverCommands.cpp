// The FPGA driver's debug commands: register read, write and dump of either FPGA, and the identity of
// the loaded image.
#include "FPGADriver.h"

#include "CommandRefusal.h"
#include "CommandRegistrar.h"
#include "DynamicCoreParts.h"
#include "FPGARegisterMemory.h"
#include "FileSystem.h"
#include "ParsedCommand.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t FPGA1_BASE = 0x40000000;
constexpr uint32_t FPGA2_BASE = 0x80000000;
constexpr uint32_t DATE_REGISTER = 0x400200B0;
constexpr uint32_t REVISION_REGISTER = 0x40020004;

// The answer to a register outside the FPGA's registers or not aligned to them.
constexpr int32_t REPLY_INVALID = 502;

// The answer of a read: whole values only, within the text argument's 255 characters.
constexpr size_t ANSWER_LENGTH = 255;

bool isRegister16(uint32_t address) { return FPGADriver::isRegister16(address); }

bool isFpga2(int32_t token)
{
    return token == FPGADriver::TOKEN_FPGA2_DUMP || token == FPGADriver::TOKEN_FPGA2_READ ||
           token == FPGADriver::TOKEN_FPGA2_WRITE;
}

// The register address of a command: its first argument above the base of its FPGA.
uint32_t commandAddress(ParsedCommand& command)
{
    const uint32_t base = isFpga2(command.getToken()) ? FPGA2_BASE : FPGA1_BASE;
    return base + static_cast<uint32_t>(command.getInt(0, 0));
}

// A command's count registers from the address are refused with 502 and a trace line, before the
// driver (whose panics are meant for the firmware's own accesses), when the address is not aligned to
// its area's registers or the block does not lie inside an FPGA's registers.
bool refusedBlock(ParsedCommand& command, uint32_t address, uint32_t count)
{
    const uint32_t width = isRegister16(address) ? 2 : 4;
    char text[48];
    if ((address & (width - 1)) != 0)
        std::snprintf(text, sizeof text, "FPGADriver::CheckAddressAlign(%08lX)", static_cast<unsigned long>(address));
    else if (!FPGARegisterMemory::holds(address, static_cast<uint64_t>(count) * width))
        std::snprintf(text, sizeof text, "Invalid Address");
    else
        return false;
    RefuseCommand(command, REPLY_INVALID, text);
    return true;
}

// count registers from address: 16-bit registers in the 16-bit area, 32-bit ones above it. False
// (nothing read, the command refused) for a misaligned address or a block outside the FPGA's registers.
bool readRegisters(FPGADriver& fpga, ParsedCommand& command, uint32_t address, uint32_t count,
                   std::vector<uint32_t>& values)
{
    if (refusedBlock(command, address, count))
        return false;
    const bool narrow = isRegister16(address);
    values.assign(count, 0);
    if (!narrow)
        return fpga.GetRegisterBlock32(address, values.data(), count) == 1;
    std::vector<uint16_t> words(count);
    if (fpga.GetRegisterBlock16(address, words.data(), count) != 1)
        return false;
    std::copy(words.begin(), words.end(), values.begin());
    return true;
}

void readCommand(FPGADriver& fpga, ParsedCommand& command)
{
    const uint32_t address = commandAddress(command);
    const uint32_t count = command.argCount() > 1 ? static_cast<uint32_t>(command.getInt(1, 0)) : 1;
    std::vector<uint32_t> values;
    if (!readRegisters(fpga, command, address, count, values))
        return;
    const char* first = isRegister16(address) ? "0x%04x" : "0x%08x";
    const char* further = isRegister16(address) ? ", 0x%04x" : ", 0x%08x";
    std::string text;
    char value[16];
    int32_t answered = 0;
    for (uint32_t registerValue : values)
    {
        const int length = std::snprintf(value, sizeof value, text.empty() ? first : further, registerValue);
        if (text.size() + static_cast<size_t>(length) > ANSWER_LENGTH)
            break;
        text += value;
        ++answered;
    }
    (void)command.setInt(answered, 1, 0);  // the syntax gives both outputs
    (void)command.setStr(text.c_str(), 2, 0);
    command.setAck(1);
}

void writeCommand(FPGADriver& fpga, ParsedCommand& command)
{
    const uint32_t address = commandAddress(command);
    const bool narrow = isRegister16(address);
    // The values are every repetition of the second parameter; their number is an 8-bit count.
    const auto count = static_cast<uint8_t>(command.argCount() - 1);
    if (refusedBlock(command, address, count))
        return;
    int32_t written = 0;
    if (narrow)
    {
        std::vector<uint16_t> values(count);
        for (uint32_t index = 0; index < count; ++index)
            values[index] = static_cast<uint16_t>(command.getInt(1, index));
        written = fpga.SetRegisterBlock16(address, values.data(), count);
    }
    else
    {
        std::vector<uint32_t> values(count);
        for (uint32_t index = 0; index < count; ++index)
            values[index] = static_cast<uint32_t>(command.getInt(1, index));
        written = fpga.SetRegisterBlock32(address, values.data(), count);
    }
    command.setAck(written == 1 ? 1 : 0);
}

// Writes one line per register to a file on the RAM drive named after the offset and the length in
// bytes; acknowledged when every line and the file's close succeeded.
void dumpCommand(FPGADriver& fpga, ParsedCommand& command)
{
    const uint32_t address = commandAddress(command);
    const auto offset = static_cast<uint32_t>(command.getInt(0, 0));
    const auto count = static_cast<uint32_t>(command.getInt(1, 0));
    const bool narrow = isRegister16(address);
    char name[64];
    if (narrow)
        std::snprintf(name, sizeof name, "FPGA_0x%04x+0x%04x.txt", offset, 2 * count);
    else
        std::snprintf(name, sizeof name, "FPGA_0x%08x+0x%08x.txt", offset, 4 * count);
    std::vector<uint32_t> values;
    if (!readRegisters(fpga, command, address, count, values))
        return;
    FILE* file = FileSystem::fopen(FileSystem::RAM, name, "w");
    if (file == nullptr)
    {
        command.setAck(0);
        return;
    }
    bool written = true;
    for (uint32_t value : values)
    {
        const int expected = narrow ? std::snprintf(nullptr, 0, "%u\n", value)
                                    : std::snprintf(nullptr, 0, "%d\n", static_cast<int32_t>(value));
        const int done =
            narrow ? std::fprintf(file, "%u\n", value) : std::fprintf(file, "%d\n", static_cast<int32_t>(value));
        if (done != expected)
        {
            written = false;
            break;
        }
    }
    // A file whose close fails may not hold its lines: not acknowledged.
    const bool closed = FileSystem::fclose(file);
    command.setAck(written && closed ? 1 : 0);
}

void identityCommand(FPGADriver& fpga, const FPGADriver::FpgaInfo& info, ParsedCommand& command)
{
    switch (command.getToken())
    {
    case FPGADriver::TOKEN_DATE:
        (void)command.setStr(info.date, 0, 0);
        (void)command.setInt(static_cast<int32_t>(fpga.GetRegister32(DATE_REGISTER)), 1, 0);
        break;
    case FPGADriver::TOKEN_REVISION:
    {
        const uint32_t value = fpga.GetRegister32(REVISION_REGISTER);
        char half[8];
        (void)command.setStr(info.revision, 0, 0);
        std::snprintf(half, sizeof half, "0x%04x", value & 0xFFFF);
        (void)command.setStr(half, 1, 0);
        std::snprintf(half, sizeof half, "0x%04x", value >> 16);
        (void)command.setStr(half, 2, 0);
        break;
    }
    default:
        (void)command.setStr(info.file, 0, 0);
        break;
    }
    command.setAck(1);
}

// The command table of every dynamic core main, registered in its INIT phase 2.
const DynamicCoreParts::CommandsRegistrar commandsRegistrar("FPGADriver", &FPGADriver::registerCommands);
}  // namespace

bool FPGADriver::registerCommands()
{
    if (instance() == nullptr)
        return false;
    static const CommandRegistrar::Row rows[] = {
        {"~FPGA:DUMP <inout:Int_0_2147483647><inout:Int_0_99999>", TOKEN_DUMP, "NULL", &handleCommand,
         CommandRegistrar::NON_OFFICIALS},
        {"~FPGA2:DUMP <inout:Int_0_2147483647><inout:Int_0_99999>", TOKEN_FPGA2_DUMP, "NULL", &handleCommand,
         CommandRegistrar::NON_OFFICIALS},
        {"~FPGA? <inout:Int_0_2147483647>[<inout:Int_1_31>] <out:String_255>", TOKEN_READ, "NULL", &handleCommand,
         CommandRegistrar::NON_OFFICIALS},
        {"~FPGA <inout:Int_0_2147483647><inout:int...>", TOKEN_WRITE, "NULL", &handleCommand,
         CommandRegistrar::NON_OFFICIALS},
        {"FPGA:~DATE? <out:String_255>[<inout:int>]", TOKEN_DATE, "NULL", &handleCommand,
         CommandRegistrar::NON_OFFICIALS},
        {"FPGA:~REV? <out:String_255><out:String_8>[<out:String_8>]", TOKEN_REVISION, "NULL", &handleCommand,
         CommandRegistrar::NON_OFFICIALS},
        {"FPGA:~FILE? <out:String_255>", TOKEN_FILE, "NULL", &handleCommand, CommandRegistrar::NON_OFFICIALS},
        {"~FPGA2 <inout:Int_0_2147483647><inout:int...>", TOKEN_FPGA2_WRITE, "NULL", &handleCommand,
         CommandRegistrar::NON_OFFICIALS},
        {"~FPGA2? <inout:Int_0_2147483647>[<inout:Int_1_31>] <out:String_255>", TOKEN_FPGA2_READ, "NULL",
         &handleCommand, CommandRegistrar::NON_OFFICIALS},
    };
    return CommandRegistrar::RegisterSyntaxList(sizeof rows / sizeof rows[0], rows);
}

void FPGADriver::handleCommand(ParsedCommand& command)
{
    FPGADriver* fpga = instance();
    if (fpga == nullptr)
    {
        command.setAck(0);
        return;
    }
    switch (command.getToken())
    {
    case TOKEN_READ:
    case TOKEN_FPGA2_READ:
        readCommand(*fpga, command);
        break;
    case TOKEN_WRITE:
    case TOKEN_FPGA2_WRITE:
        writeCommand(*fpga, command);
        break;
    case TOKEN_DUMP:
    case TOKEN_FPGA2_DUMP:
        dumpCommand(*fpga, command);
        break;
    case TOKEN_DATE:
    case TOKEN_REVISION:
    case TOKEN_FILE:
        identityCommand(*fpga, *fpga->descriptor.info, command);
        break;
    default:
        command.setReplyCode(503);
        command.setAck(0);
        break;
    }
}

/*
 * Gives typed access to the FPGA registers on top of the BIOS register driver, for one driver
 * instance that counts as ready after DriverInit(). The address decides through isRegister16()
 * whether a register lies in the 16-bit or the 32-bit area. Wider values in the 16-bit area have
 * their 16-bit words in the opposite order on the bus, so most accessors convert them on the way
 * in and out. Accessors check the alignment first, and those that return a status give 0 for a
 * refused access and 1 for success.
 */
#include "FPGADriver.h"

#include "Assertion.h"
#include "FPGABusOrder.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
std::atomic<FPGADriver*> theInstance{nullptr};
std::atomic<bool> initDone{false};

constexpr uint32_t BUS_UNIT = 0;
constexpr bool BUS_FLAGS = true;

// Panics with the text made of the format and the address and value.
void refuse(const char* format, uint32_t address, uint32_t value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, address, value);
    PANIC(text);
}
}  // namespace

void FPGABusOrder::SwapBytes(uint8_t* buffer, uint32_t count)
{
    // Comparing index + 1 keeps a count of 0 from wrapping round, and leaves the last byte of an
    // odd count in place: of 5 bytes, 0 and 1 as well as 2 and 3 change places.
    for (uint32_t index = 0; index + 1 < count; index += 2)
        std::swap(buffer[index], buffer[index + 1]);
}

FPGADriver::FPGADriver(const FpgaDescriptor& descriptor) : BiosRegisterDriver("FPGA", 0), descriptor(descriptor)
{
    if (theInstance.load() != nullptr)
    {
        PANIC("FPGADriver: 2nd instance");
    }
    // A second instance panics but still takes over, and it has to pass its own DriverInit()
    // before exists() answers true.
    theInstance.store(this);
    initDone.store(false);
}

FPGADriver::~FPGADriver()
{
    FPGADriver* self = this;
    // Clears the pointer only while it still names this object, so destroying a replaced instance
    // leaves its successor registered. The local copy is needed because a failed exchange
    // overwrites it.
    theInstance.compare_exchange_strong(self, nullptr);
}

int32_t FPGADriver::DriverInit()
{
    initDone.store(true);
    return 1;
}

// Panics when the driver is missing or not initialised, but in the second case still returns it.
// Callers that only want to know should ask exists(), which does not panic.
FPGADriver* FPGADriver::instance()
{
    FPGADriver* driver = theInstance.load();
    if (driver == nullptr)
    {
        PANIC("FPGADriver: no instance");
    }
    else if (!initDone.load())
    {
        PANIC("FPGADriver: fpga init not done yet.");
    }
    return driver;
}

bool FPGADriver::exists()
{
    return theInstance.load() != nullptr && initDone.load();
}

bool FPGADriver::CheckAddressAlign(uint32_t address, uint32_t mask)
{
    // A mask of 0 picks the register size of the area: an address ending in 2 passes in the 16-bit
    // area (2 & 1 is 0) and fails in the 32-bit area (2 & 3 is 2). Callers pass 1 when they may
    // address one half of a 32-bit register.
    const uint32_t effective = mask != 0 ? mask : (isRegister16(address) ? 1U : 3U);
    if ((address & effective) == 0)
        return true;
    char text[48];
    std::snprintf(text, sizeof text, "FPGADriver::CheckAddressAlign(%08lX)", static_cast<unsigned long>(address));
    PANIC(text);
    return false;
}

int32_t FPGADriver::Write(uint32_t unit, uint32_t address, void* buffer, uint32_t* length, bool wait)
{
    return BiosDriver::Write(unit, address, buffer, length, wait);
}

int32_t FPGADriver::Read(uint32_t unit, uint32_t address, void* buffer, uint32_t* length, bool wait)
{
    return BiosDriver::Read(unit, address, buffer, length, wait);
}

int32_t FPGADriver::OrBits(uint32_t address, uint32_t value, uint32_t width)
{
    return BiosRegisterDriver::OrRegister(address, value, width);
}

int32_t FPGADriver::AndBits(uint32_t address, uint32_t value, uint32_t width)
{
    return BiosRegisterDriver::AndRegister(address, value, width);
}

int32_t FPGADriver::busWrite(uint32_t address, void* buffer, uint32_t length)
{
    // The driver takes the length by pointer, so it works on this local copy, and a changed length
    // does not reach the caller.
    return BiosDriver::Write(BUS_UNIT, address, buffer, &length, BUS_FLAGS);
}

int32_t FPGADriver::busRead(uint32_t address, void* buffer, uint32_t length)
{
    return BiosDriver::Read(BUS_UNIT, address, buffer, &length, BUS_FLAGS);
}

uint64_t FPGADriver::GetRegister64(uint32_t address)
{
    uint64_t value = 0;
    // A misaligned address skips the read and gives 0. The check asks for the area's register
    // alignment, not for 8 bytes.
    if (CheckAddressAlign(address, 0))
        (void)busRead(address, &value, sizeof value);
    return isRegister16(address) ? FPGABusOrder::ReverseWords(value) : value;
}

uint32_t FPGADriver::GetRegister32(uint32_t address)
{
    uint32_t value = 0;
    if (CheckAddressAlign(address, 0))
        (void)busRead(address, &value, sizeof value);
    return isRegister16(address) ? FPGABusOrder::ExchangeHalves(value) : value;
}

uint16_t FPGADriver::GetRegister16(uint32_t address)
{
    if (!CheckAddressAlign(address, 1))
        return 0;
    if (isRegister16(address))
    {
        uint16_t value = 0;
        (void)busRead(address, &value, sizeof value);
        return value;
    }
    // The 32-bit area is read in whole registers and the half is picked afterwards: if the
    // register at 4 holds 0x12345678, address 4 gives 0x5678 and address 6 gives 0x1234.
    uint32_t value = 0;
    (void)busRead(address & ~3U, &value, sizeof value);
    return static_cast<uint16_t>((address & 2) != 0 ? value >> 16 : value);
}

uint8_t FPGADriver::GetRegister8(uint32_t address)
{
    const uint16_t value = GetRegister16(address & ~1U);
    // The byte order differs between the areas. From 0x1234 an even address gives 0x12 in the
    // 16-bit area and 0x34 in the 32-bit area; an odd address gives the other byte.
    const bool high = isRegister16(address) == ((address & 1) == 0);
    return static_cast<uint8_t>(high ? value >> 8 : value);
}

int32_t FPGADriver::SetRegisterWidth(uint32_t address, uint32_t value, uint8_t width)
{
    if (width != 1 && width != 2 && width != 4)
    {
        refuse("FPGADriver::SetRegisterWidth(%08X, width %u)", address, width);
        return 0;
    }
    if (!CheckAddressAlign(address, 0))
        return 0;
    // Sends the first width bytes of value as they lie in memory, without the exchange of halves
    // that SetRegister32() makes for the 16-bit area.
    return busWrite(address, &value, width);
}

int32_t FPGADriver::SetRegister(uint32_t address, uint16_t value)
{
    if (!isRegister16(address))
        refuse("FPGADriver::SetRegister(%08X, %04X)", address, value);  // the bus takes it all the same
    if (!CheckAddressAlign(address, 0))
        return 0;
    return busWrite(address, &value, sizeof value);
}

int32_t FPGADriver::SetRegister32(uint32_t address, uint32_t value)
{
    if (!CheckAddressAlign(address, 0))
        return 0;
    uint32_t bus = isRegister16(address) ? FPGABusOrder::ExchangeHalves(value) : value;
    return busWrite(address, &bus, sizeof bus);
}

int32_t FPGADriver::SetRegister64(uint32_t address, uint64_t value)
{
    if (!CheckAddressAlign(address, 0))
        return 0;
    uint64_t bus = isRegister16(address) ? FPGABusOrder::ReverseWords(value) : value;
    return busWrite(address, &bus, sizeof bus);
}

int32_t FPGADriver::SetRegisterLow16(uint32_t address, uint16_t value)
{
    // In the 32-bit area the whole register is written, so its upper half becomes 0.
    return isRegister16(address) ? SetRegister(address, value) : SetRegister32(address, value);
}

int32_t FPGADriver::AndToRegister(uint32_t address, uint16_t mask)
{
    if (!isRegister16(address))
        refuse("FPGADriver::AndToRegister(%08X, %04X)", address, mask);  // the bus takes it all the same
    if (!CheckAddressAlign(address, 0))
        return 0;
    return BiosRegisterDriver::AndRegister(address, mask, 2);
}

int32_t FPGADriver::OrToRegister(uint32_t address, uint16_t mask)
{
    if (!isRegister16(address))
        refuse("FPGADriver::OrToRegister(%08X, %04X)", address, mask);  // the bus takes it all the same
    if (!CheckAddressAlign(address, 0))
        return 0;
    return BiosRegisterDriver::OrRegister(address, mask, 2);
}

int32_t FPGADriver::AndToRegister32(uint32_t address, uint32_t mask)
{
    if (!CheckAddressAlign(address, 0))
        return 0;
    // The mask must be in the same order as the register on the bus, otherwise it would act on the
    // wrong half.
    return BiosRegisterDriver::AndRegister(address, isRegister16(address) ? FPGABusOrder::ExchangeHalves(mask) : mask,
                                           4);
}

int32_t FPGADriver::OrToRegister32(uint32_t address, uint32_t mask)
{
    if (!CheckAddressAlign(address, 0))
        return 0;
    return BiosRegisterDriver::OrRegister(address, isRegister16(address) ? FPGABusOrder::ExchangeHalves(mask) : mask,
                                          4);
}

int32_t FPGADriver::AndToRegisterLow16(uint32_t address, uint16_t mask)
{
    // The added ones keep the upper half of a 32-bit register unchanged: mask 0x00FF becomes
    // 0xFFFF00FF. The OR variant needs no such filling, because zeros already leave those bits
    // alone.
    return isRegister16(address) ? AndToRegister(address, mask) : AndToRegister32(address, mask | 0xFFFF0000U);
}

int32_t FPGADriver::OrToRegisterLow16(uint32_t address, uint16_t mask)
{
    return isRegister16(address) ? OrToRegister(address, mask) : OrToRegister32(address, mask);
}

// The board has no indivisible change: the clear and the set are two bus operations.
int32_t FPGADriver::ModifyRegister32(uint32_t address, uint32_t clearMask, uint32_t setMask)
{
    // Bits set in clearMask are cleared, hence the inversion. A register of 0xFF with clear 0x0F
    // and set 0x05 goes through 0xF0, which others can see, to 0xF5; a bit in both masks ends up
    // set.
    const int32_t cleared = AndToRegister32(address, ~clearMask);
    // A failed clear leaves out the set and passes its own result on.
    return cleared == 1 ? OrToRegister32(address, setMask) : cleared;
}

int32_t FPGADriver::GetRegisterBytes(uint32_t address, uint8_t* buffer, uint32_t count)
{
    // Takes a single byte first so that the block read starts at an even address. Four bytes from
    // address 1 become byte 1, the word at 2 and the single byte at 4.
    if ((address & 1) != 0 && count > 0)
    {
        *buffer++ = GetRegister8(address++);
        --count;
    }
    const int32_t result = GetRegisterBlock16(address, reinterpret_cast<uint16_t*>(buffer), count / 2);
    // Puts the high byte of each word first, to match what GetRegister8() gives for even addresses
    // in this area. An odd last byte is left out here, as it is read singly below.
    if (isRegister16(address))
        FPGABusOrder::SwapBytes(buffer, count & ~1U);
    if ((count & 1) != 0)
        buffer[count - 1] = GetRegister8(address + (count - 1));
    return result;
}

int32_t FPGADriver::GetRegisterBlock16(uint32_t address, uint16_t* values, uint32_t count)
{
    if (!CheckAddressAlign(address, 1))
        return 0;
    // Splits the block so that the main bus read starts on a 4-byte boundary and covers whole
    // 4-byte units. Four values from address 2 become a single read at 2, two values from 4 and a
    // single read at 8.
    if ((address & 2) != 0 && count > 0)
    {
        *values++ = GetRegister16(address);
        address += 2;
        --count;
    }
    const uint32_t even = count & ~1U;
    const int32_t result = busRead(address, values, 2 * even);
    if ((count & 1) != 0)
        values[even] = GetRegister16(address + 2 * even);
    // The status is that of the main bus read alone; the single reads at either end do not affect
    // it.
    return result;
}

int32_t FPGADriver::GetRegisterBlock32(uint32_t address, uint32_t* values, uint32_t count)
{
    if (!CheckAddressAlign(address, 0))
        return 0;
    const int32_t result = busRead(address, values, 4 * count);
    if (isRegister16(address))
        for (uint32_t index = 0; index < count; ++index)
            values[index] = FPGABusOrder::ExchangeHalves(values[index]);
    return result;
}

int32_t FPGADriver::GetRegisterBlock64(uint32_t address, uint64_t* values, uint32_t count)
{
    if (!CheckAddressAlign(address, 0))
        return 0;
    const int32_t result = busRead(address, values, 8 * count);
    if (isRegister16(address))
        for (uint32_t index = 0; index < count; ++index)
            values[index] = FPGABusOrder::ReverseWords(values[index]);
    return result;
}

int32_t FPGADriver::SetRegister(uint32_t address, uint8_t* buffer, uint32_t count)
{
    if (!CheckAddressAlign(address, 1))
        return 0;
    if ((count & 1) != 0)
    {
        char text[64];
        std::snprintf(text, sizeof text, "FPGADriver::SetRegister(%08lX, pBuffer, %lu)",
                      static_cast<unsigned long>(address), static_cast<unsigned long>(count));
        PANIC(text);
        return 0;
    }
    // The swap is done in the caller's buffer and not undone, so the same buffer must not be sent
    // again without refilling it. Both checks come before it, so a refusal by them leaves the
    // buffer as it was.
    if (isRegister16(address))
        FPGABusOrder::SwapBytes(buffer, count);
    return SetRegisterBlock16(address, reinterpret_cast<uint16_t*>(buffer), count / 2);
}

int32_t FPGADriver::SetRegisterBlock16(uint32_t address, uint16_t* values, uint32_t count)
{
    if (!CheckAddressAlign(address, 1))
        return 0;
    if ((address & 2) != 0 && count > 0)
    {
        if (SetRegister(address, *values) != 1)
            return 0;
        ++values;
        address += 2;
        --count;
    }
    const uint32_t even = count & ~1U;
    const int32_t result = busWrite(address, values, 2 * even);
    // A failure here gives 0 although the values before it have already been written.
    if ((count & 1) != 0 && SetRegister(address + 2 * even, values[even]) != 1)
        return 0;
    return result;
}

int32_t FPGADriver::SetRegisterBlock32(uint32_t address, uint32_t* values, uint32_t count)
{
    if (!CheckAddressAlign(address, 0))
        return 0;
    // Converts in the caller's array, which keeps the exchanged halves after the call;
    // SetRegisterBlock64() likewise leaves its array converted.
    if (isRegister16(address))
        for (uint32_t index = 0; index < count; ++index)
            values[index] = FPGABusOrder::ExchangeHalves(values[index]);
    return busWrite(address, values, 4 * count);
}

int32_t FPGADriver::SetRegisterBlock64(uint32_t address, uint64_t* values, uint32_t count)
{
    if (!CheckAddressAlign(address, 0))
        return 0;
    if (isRegister16(address))
        for (uint32_t index = 0; index < count; ++index)
            values[index] = FPGABusOrder::ReverseWords(values[index]);
    return busWrite(address, values, 8 * count);
}

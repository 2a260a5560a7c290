#include "FPGARegisterMemory.h"

#include "Assertion.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace
{
// The lock of the accesses that an atomic operation cannot make (those not aligned to their width).
std::mutex unalignedLock;

bool aligned(const uint8_t* memory, uint32_t width)
{
    return reinterpret_cast<uintptr_t>(memory) % width == 0;
}

template <typename T> std::atomic_ref<T> atomicAt(const uint8_t* memory)
{
    return std::atomic_ref<T>(*reinterpret_cast<T*>(const_cast<uint8_t*>(memory)));
}

// Calls operation with the atomic of the width's type at the memory.
template <typename Operation> void onAtomic(const uint8_t* memory, uint32_t width, Operation operation)
{
    switch (width)
    {
    case 1:
        operation(atomicAt<uint8_t>(memory));
        break;
    case 2:
        operation(atomicAt<uint16_t>(memory));
        break;
    case 4:
        operation(atomicAt<uint32_t>(memory));
        break;
    default:
        operation(atomicAt<uint64_t>(memory));
        break;
    }
}

// An access not aligned to its width goes byte by byte, each byte atomic: the aligned accesses of other
// threads to the registers it overlaps are atomic, and the bytes of both stay whole.
uint64_t loadBytes(const uint8_t* memory, uint32_t width)
{
    uint8_t bytes[sizeof(uint64_t)] = {};
    for (uint32_t index = 0; index < width; ++index)
        bytes[index] = atomicAt<uint8_t>(memory + index).load();
    uint64_t value = 0;
    std::memcpy(&value, bytes, width);
    return value;
}

void storeBytes(uint8_t* memory, uint64_t value, uint32_t width)
{
    uint8_t bytes[sizeof(uint64_t)] = {};
    std::memcpy(bytes, &value, width);
    for (uint32_t index = 0; index < width; ++index)
        atomicAt<uint8_t>(memory + index).store(bytes[index]);
}

// The width's bytes of the memory changed by change (old value → new value) under the lock.
template <typename Change> void changeLocked(uint8_t* memory, uint32_t width, Change change)
{
    std::lock_guard<std::mutex> guard(unalignedLock);
    storeBytes(memory, change(loadBytes(memory, width)), width);
}
}  // namespace

FPGARegisterMemory::FPGARegisterMemory() : fpga1(zeroedWindow()), fpga2(zeroedWindow()) {}

FPGARegisterMemory::Window FPGARegisterMemory::zeroedWindow()
{
    return Window(static_cast<uint8_t*>(ZeroedPages::Allocate(WINDOW_SIZE)), ZeroedPages::Deleter{WINDOW_SIZE});
}

namespace
{
bool inWindow(uint64_t offset, uint64_t length)
{
    return offset < FPGARegisterMemory::WINDOW_SIZE && offset + length <= FPGARegisterMemory::WINDOW_SIZE;
}
}  // namespace

bool FPGARegisterMemory::holds(uint32_t address, uint64_t length)
{
    return inWindow(static_cast<uint32_t>(address - FPGA1_BASE), length) ||
           inWindow(static_cast<uint32_t>(address - FPGA2_BASE), length);
}

uint8_t* FPGARegisterMemory::locate(uint32_t address, uint64_t length)
{
    const uint64_t offset1 = static_cast<uint32_t>(address - FPGA1_BASE);
    const uint64_t offset2 = static_cast<uint32_t>(address - FPGA2_BASE);
    if (inWindow(offset1, length))
        return fpga1.get() + offset1;
    if (inWindow(offset2, length))
        return fpga2.get() + offset2;
    PANIC("Invalid Address");
    return nullptr;
}

uint64_t FPGARegisterMemory::load(const uint8_t* memory, uint32_t width)
{
    uint64_t value = 0;
    if (aligned(memory, width))
    {
        onAtomic(memory, width, [&value](auto atomic) { value = atomic.load(); });
        return value;
    }
    std::lock_guard<std::mutex> guard(unalignedLock);
    return loadBytes(memory, width);
}

void FPGARegisterMemory::store(uint8_t* memory, uint64_t value, uint32_t width)
{
    if (aligned(memory, width))
        onAtomic(memory, width, [value](auto atomic) { atomic.store(static_cast<decltype(atomic.load())>(value)); });
    else
        changeLocked(memory, width, [value](uint64_t) { return value; });
}

void FPGARegisterMemory::andBits(uint8_t* memory, uint64_t mask, uint32_t width)
{
    if (aligned(memory, width))
        onAtomic(memory, width, [mask](auto atomic) { atomic.fetch_and(static_cast<decltype(atomic.load())>(mask)); });
    else
        changeLocked(memory, width, [mask](uint64_t old) { return old & mask; });
}

void FPGARegisterMemory::orBits(uint8_t* memory, uint64_t bits, uint32_t width)
{
    if (aligned(memory, width))
        onAtomic(memory, width, [bits](auto atomic) { atomic.fetch_or(static_cast<decltype(atomic.load())>(bits)); });
    else
        changeLocked(memory, width, [bits](uint64_t old) { return old | bits; });
}

void FPGARegisterMemory::modify32(uint8_t* memory, uint32_t clearMask, uint32_t setMask)
{
    if (!aligned(memory, 4))
    {
        changeLocked(memory, 4, [=](uint64_t old) { return (old & ~uint64_t{clearMask}) | setMask; });
        return;
    }
    std::atomic_ref<uint32_t> reg = atomicAt<uint32_t>(memory);
    uint32_t old = reg.load();
    while (!reg.compare_exchange_weak(old, (old & ~clearMask) | setMask))
    {
    }
}

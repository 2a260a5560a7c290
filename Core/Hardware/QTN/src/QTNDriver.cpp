/*
 * Keeps one line driver for each block in a locked map and passes the static calls to the driver
 * of the calling block. createForBlock makes, binds and starts a driver; destroyForBlock takes it
 * out of the map, stops it and deletes it. The code also stamps the start and two stop times of a
 * run: recordStart and recordStop store absolute microseconds, then rebaseTimes makes them
 * relative to the start time shared by the blocks and arms the next run.
 */
#include "QTNDriver.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "FPGADriver.h"
#include "FileSystem.h"
#include "Mutex.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "QTNHardwareDriver.h"
#include "QTNSignals.h"
#include "QTNSimulDriver.h"
#include "RunTimer.h"
#include "VersionInfo.h"

#include <cinttypes>
#include <cstdio>

namespace
{
struct Drivers
{
    Mutex mutex;
    BlockMap<QTNDriver*> map GUARDED_BY(mutex);
};

// The map is built on first use, so it exists even when another file's static initialiser asks for
// it early.
Drivers& drivers()
{
    static Drivers all;
    return all;
}

// The first driver made takes this true and leaves false, so later blocks get simulated drivers
// until setHardwareNext(true) is called.
std::atomic<bool> hardwareNext{true};
// The global start time in microseconds.
std::atomic<int64_t> globalStart{0};

// The run timer stamps the delay of its run start on the block's lines.
const RunTimer::RunStartStamps runStartStamps{&QTNDriver::recordStop, &QTNDriver::rebaseTimes};
struct RunStartStampsInstaller
{
    // Runs during static initialisation, so the stamps are known to the run timer without a call
    // from the block's start.
    RunStartStampsInstaller() { RunTimer::SetRunStartStamps(&runStartStamps); }
} installer;
}  // namespace

QTNDriver::QTNDriver() = default;
QTNDriver::~QTNDriver() = default;

// Must come before start(): the hardware driver's start already writes a register through the FPGA
// pointer stored here.
void QTNDriver::bind(int32_t owner, FPGADriver* driver)
{
    ownerPid = owner;
    fpga = driver;
}

void QTNDriver::report(uint16_t word) const
{
    // Read once, so that the test and the send use the same pid. With a negative owner the report
    // is dropped.
    const int32_t owner = ownerPid;
    if (owner >= 0)
        OSUtil::Send(new QTNInterruptSignal(word), owner);
}

int64_t QTNDriver::now()
{
    uint32_t micro = 0;
    const uint64_t ms = OSUtil::GetMsTicks64(&micro);
    // Whole milliseconds plus the microseconds within them: 1234 ms and 567 give 1234567.
    return static_cast<int64_t>(ms) * 1000 + micro;
}

// A block without an entry of its own falls back to the first occupied slot, so code running in
// another block's context still reaches the lines. The result is null when no driver is
// registered, and the static calls below then do nothing.
QTNDriver* QTNDriver::current()
{
    Drivers& all = drivers();
    MutexLock<Mutex> lock(all.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (all.map.Contains(block))
        return all.map.Get(block);
    for (int index = 0; index < BlockMap<QTNDriver*>::SLOT_COUNT; ++index)
    {
        if (all.map.SlotAt(index).block != BlockMap<QTNDriver*>::FREE_BLOCK)
            return all.map.SlotAt(index).value;
    }
    return nullptr;
}

// A driver put in by registerForBlock is kept, then bound and started here like a new one. Must
// run on the thread that is to receive the line reports, because the current pid becomes the
// owner.
void QTNDriver::createForBlock()
{
    Drivers& all = drivers();
    const int32_t block = OSUtil::GetCurrentBlock();
    QTNDriver* driver = nullptr;
    {
        MutexLock<Mutex> lock(all.mutex);
        if (all.map.Contains(block))
            driver = all.map.Get(block);
        else
        {
            // The flag is used up only when a driver is really made; a block that already has one
            // leaves it for the next block.
            if (hardwareNext.exchange(false))
                driver = new QTNHardwareDriver();
            else
                driver = new QTNSimulDriver();
            all.map.Insert(block, driver);
        }
    }
    // A block without an FPGA (a test's) binds none; the hardware driver then touches no register.
    driver->bind(OSUtil::GetCurrentPid(), FPGADriver::exists() ? FPGADriver::instance() : nullptr);
    // Started after the map's lock is released: the interrupt handler it may install can reach
    // recordStart, which takes the same lock.
    driver->start();
}

// Ownership passes to the map, since destroyForBlock deletes the driver. A second driver for the
// same block panics and does not replace the first.
void QTNDriver::registerForBlock(QTNDriver* driver)
{
    Drivers& all = drivers();
    const int32_t block = OSUtil::GetCurrentBlock();
    MutexLock<Mutex> lock(all.mutex);
    if (all.map.Contains(block))
    {
        PANIC("QTNDriver already registered for this block");
        return;
    }
    all.map.Insert(block, driver);
}

void QTNDriver::destroyForBlock()
{
    Drivers& all = drivers();
    const int32_t block = OSUtil::GetCurrentBlock();
    QTNDriver* driver = nullptr;
    {
        MutexLock<Mutex> lock(all.mutex);
        if (!all.map.Contains(block))
        {
            PANIC("Block not found");
            return;
        }
        driver = all.map.Get(block);
        // Taken out under the lock before it is stopped and deleted, so that later lookups no
        // longer find it.
        all.map.Remove(block);
    }
    if (driver == nullptr)
        return;
    driver->stop();
    delete driver;
}

// Leaves word untouched when there is no driver, so callers preset it, as QTNLine::onTimer does
// with ALL_LINES.
void QTNDriver::readWord(uint32_t address, uint16_t& word)
{
    if (QTNDriver* driver = current())
        driver->read(address, word);
}

void QTNDriver::setLineBits(uint32_t address, uint16_t mask)
{
    if (QTNDriver* driver = current())
        driver->setBits(address, mask);
}

// The mask names the bits to keep, not those to clear: to pull the line with mask 0x02 QTNLine
// passes 0xFFFD.
void QTNDriver::clearLineBits(uint32_t address, uint16_t mask)
{
    if (QTNDriver* driver = current())
        driver->clearBits(address, mask);
}

bool QTNDriver::isHardwareCurrent()
{
    QTNDriver* driver = current();
    return driver != nullptr && driver->isHardware();
}

bool QTNDriver::pulseStartsCurrent(uint16_t length)
{
    QTNDriver* driver = current();
    return driver != nullptr && driver->startsPulse(length);
}

void QTNDriver::writePulse(uint32_t address, uint16_t length)
{
    // Stamped before the write, so that the time does not include the register access. When the
    // line then goes low and the interrupt calls recordStart again, that driver is no longer armed
    // and the first stamp stays.
    if (address == PULSE_START)
        recordStart();
    if (QTNDriver* driver = current())
        driver->write(address, length);
}

void QTNDriver::recordStart()
{
    const int64_t time = now();
    Drivers& all = drivers();
    {
        MutexLock<Mutex> lock(all.mutex);
        // The global start is the earliest start of a run. With blocks A and B armed, A's start at
        // 5000000 finds both armed and sets it; B's at 5000200 finds A disarmed and leaves
        // 5000000. A block that has not been armed again by rebaseTimes therefore holds back a new
        // global start.
        bool allArmed = true;
        for (int index = 0; index < BlockMap<QTNDriver*>::SLOT_COUNT; ++index)
        {
            const auto& slot = all.map.SlotAt(index);
            if (slot.block != BlockMap<QTNDriver*>::FREE_BLOCK && !slot.value->startArmed)
                allArmed = false;
        }
        if (allArmed)
            globalStart = time;
    }
    QTNDriver* driver = current();
    // The exchange lets one start through for each arming, even if two threads report it at once.
    if (driver != nullptr && driver->startArmed.exchange(false))
        driver->startTime = time;
}

void QTNDriver::recordStop(int32_t index)
{
    if (index < 0 || index > 1)
    {
        PANIC("unexpected index");
        return;
    }
    QTNDriver* driver = current();
    if (driver == nullptr)
        return;
    (index == 0 ? driver->stopTime1 : driver->stopTime2) = now();
}

// Turns the stamps into distances from the global start: 5000200 with a global start of 5000000
// becomes 200. It must run once for each set of stamps, as a repeat would subtract the base again.
void QTNDriver::rebaseTimes()
{
    QTNDriver* driver = current();
    if (driver == nullptr)
        return;
    const int64_t base = globalStart;
    driver->startTime = driver->startTime - base;
    driver->stopTime1 = driver->stopTime1 - base;
    driver->stopTime2 = driver->stopTime2 - base;
    // Armed last, so that a new start cannot write startTime while it is still being rebased.
    driver->startArmed = true;
}

// Gives -1 three times without a driver. The values are meant to be read after rebaseTimes, when
// they are short distances; int32_t holds about 2147 seconds in microseconds.
void QTNDriver::getTimes(int32_t& startTime, int32_t& stop1, int32_t& stop2)
{
    startTime = stop1 = stop2 = -1;
    if (QTNDriver* driver = current())
    {
        startTime = static_cast<int32_t>(driver->startTime.load());
        stop1 = static_cast<int32_t>(driver->stopTime1.load());
        stop2 = static_cast<int32_t>(driver->stopTime2.load());
    }
}

// Takes effect when createForBlock next makes a driver; existing drivers stay as they are.
void QTNDriver::setHardwareNext(bool next)
{
    hardwareNext = next;
}

// Writes the stamps of the registered drivers to flash, waits five seconds and then panics. If the
// file cannot be opened, the wait and the panic follow all the same.
void QTNDriver::dumpAndPanic()
{
    if (FILE* file = FileSystem::fopenShared(FileSystem::FLASH, "System/QTNPanic.txt", "w"))
    {
        const int64_t start = globalStart;
        std::fprintf(file, "now : %lu\n", static_cast<unsigned long>(OSUtil::GetTime()));
        // Microseconds shown as milliseconds with three decimals: 1234567 is written as 1234.567.
        std::fprintf(file, "global start : %lu.%03lu\n", static_cast<unsigned long>(start / 1000),
                     static_cast<unsigned long>(start % 1000));
        Drivers& all = drivers();
        // Held to the end of this block, so the map cannot change during the loop, yet it is free
        // again during the delay.
        MutexLock<Mutex> lock(all.mutex);
        for (int index = 0; index < BlockMap<QTNDriver*>::SLOT_COUNT; ++index)
        {
            const auto& slot = all.map.SlotAt(index);
            if (slot.block == BlockMap<QTNDriver*>::FREE_BLOCK)
                continue;
            const QTNDriver& driver = *slot.value;
            std::fprintf(file, " %s:%s : start : %d, stop 1 : %d, stop 2 : %d\n",
                         VersionInfo::GetType(slot.block).c_str(), VersionInfo::GetSerialNumber(slot.block).c_str(),
                         static_cast<int32_t>(driver.startTime.load()), static_cast<int32_t>(driver.stopTime1.load()),
                         static_cast<int32_t>(driver.stopTime2.load()));
        }
        (void)FileSystem::fclose(file);  // a failed close loses only these diagnostic lines
    }
    OSUtil::Delay(5000);
    PANIC("QTNDriver: remote line failure reported");
}

#include "CoreConfiguration.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "OSUtilProcessInfo.h"
#include "VersionInfo.h"

namespace
{
// The records of all cores, by block. Cores come and go on their managers' threads while the processes
// of other cores read their own records, so every access takes the lock. It is recursive because the
// table's panics call the installed panic handler while it is held.
struct ConfigurationTable
{
    std::recursive_mutex lock;
    BlockMap<CoreConfiguration*> records;
};

ConfigurationTable& table()
{
    static ConfigurationTable instance;
    return instance;
}

// The record of block, or none (without a panic).
CoreConfiguration* find(int32_t block)
{
    ConfigurationTable& configurations = table();
    std::lock_guard<std::recursive_mutex> guard(configurations.lock);
    if (!configurations.records.Contains(block))
        return nullptr;
    return configurations.records.Get(block);
}

// Where the serial number's digits start that tell the newer modules (places six to ten).
constexpr size_t SERIAL_NUMBER_START = 5;
constexpr size_t SERIAL_NUMBER_LENGTH = 5;
constexpr unsigned long NEWER_SERIAL_NUMBER = 55000;
}  // namespace

CoreConfiguration::CoreConfiguration(const std::string& coreName)
    : name(coreName),
      type(0),
      usesInterrupts(false),
      interruptsOpen(false),
      abortChecksOff(false),
      resultStorageSize(DEFAULT_RESULT_STORAGE_SIZE),
      block(OSUtil::GetCurrentBlock())
{
    ConfigurationTable& configurations = table();
    std::lock_guard<std::recursive_mutex> guard(configurations.lock);
    configurations.records.Insert(block, this);
}

CoreConfiguration::~CoreConfiguration()
{
    // The entry that holds this record is removed, whichever thread destroys the core: removing the
    // caller's entry instead would drop another core's record.
    ConfigurationTable& configurations = table();
    std::lock_guard<std::recursive_mutex> guard(configurations.lock);
    for (int index = 0; index < BlockMap<CoreConfiguration*>::SLOT_COUNT; ++index)
    {
        auto& slot = configurations.records.SlotAt(index);
        if (slot.block != BlockMap<CoreConfiguration*>::FREE_BLOCK && slot.block == block && slot.value == this)
        {
            slot.block = BlockMap<CoreConfiguration*>::FREE_BLOCK;
            slot.value = nullptr;
            return;
        }
    }
    PANIC("Block not found");
}

CoreConfiguration* CoreConfiguration::Current()
{
    ConfigurationTable& configurations = table();
    std::lock_guard<std::recursive_mutex> guard(configurations.lock);
    return configurations.records.Get(OSUtil::GetCurrentBlock());
}

bool CoreConfiguration::Exists()
{
    return find(OSUtil::GetCurrentBlock()) != nullptr;
}

bool CoreConfiguration::AbortChecksRelaxed()
{
    const CoreConfiguration* own = find(OSUtil::GetCurrentBlock());
    return own == nullptr || own->abortChecksOff;
}

bool CoreConfiguration::CheckType(const std::string& model) const
{
    return typeCheckFunction ? typeCheckFunction(model) : false;
}

std::string CoreConfiguration::GetFamily() const
{
    if (!familyFunction)
        return std::string();
    const std::string serial = VersionInfo::GetSerialNumber(-1);
    const std::string moduleType = VersionInfo::GetType(-1);
    bool serialHasLetterAtThird = true;
    bool serialNumberAtLeast55000 = false;
    if (serial.size() > 2 && std::isdigit(static_cast<unsigned char>(serial[2])) != 0)
    {
        serialHasLetterAtThird = false;
        const std::string number =
            serial.size() > SERIAL_NUMBER_START ? serial.substr(SERIAL_NUMBER_START, SERIAL_NUMBER_LENGTH) : "";
        serialNumberAtLeast55000 = std::strtoul(number.c_str(), nullptr, 10) >= NEWER_SERIAL_NUMBER;
    }
    return familyFunction(moduleType, serialHasLetterAtThird, serialNumberAtLeast55000);
}

void CoreConfiguration::Validate() const
{
    if (usesInterrupts && !interruptsOpen)
        PANIC("Interrupts not open");
    switch (type)
    {
    case 1:
    case 2:
        return;
    case 4:
    case 6:
    case 7:
    case 8:
        if (!familyFunction)
            PANIC("No family function set");
        [[fallthrough]];
    case 3:
    case 5:
        if (!typeCheckFunction)
            PANIC("No type check function set");
        return;
    default:
        PANIC("Invalid core type");
        return;
    }
}

#include "DiagADC.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "CommandRegistrar.h"
#include "CoreConfiguration.h"
#include "DiagADCActive.h"
#include "DiagADCPassive.h"
#include "DiagADCSlave.h"
#include "Mutex.h"
#include "OSUtilProcessInfo.h"
#include "ParsedCommand.h"

#include <atomic>

namespace
{
constexpr int32_t STATIC_CORE = 2;
constexpr int32_t DYNAMIC_CORE = 4;
constexpr int32_t SLAVE_CORE = 6;
constexpr int32_t REPLY_BAD_ARGUMENT = 502;

std::atomic<DiagADCInterface*>& programInstance()
{
    static std::atomic<DiagADCInterface*> instance{nullptr};
    return instance;
}

struct SlaveInstances
{
    Mutex mutex;
    BlockMap<DiagADCSlave*> byBlock GUARDED_BY(mutex);
};

SlaveInstances& slaves()
{
    static auto* instances = new SlaveInstances;
    return *instances;
}

int32_t callingCoreType()
{
    return CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0;
}
}  // namespace

DiagADC::DiagADC() : coreType(callingCoreType())
{
    if (onCoreType(STATIC_CORE))
        installProgramInstance(new DiagADCPassive(PASSIVE_CHANNELS, PASSIVE_ADDRESS, 4));
}

DiagADC::DiagADC(uint8_t count, uint32_t dataAddress, bool active, bool externalTrigger) : coreType(callingCoreType())
{
    if (!onCoreType(STATIC_CORE))
        return;
    if (!active)
    {
        installProgramInstance(new DiagADCPassive(count, dataAddress, 2));
        return;
    }
    auto* process = new DiagADCActive(count, dataAddress, externalTrigger);
    if (installProgramInstance(process))
        process->Start();
}

DiagADC::DiagADC(const std::set<uint8_t>& channels, bool externalTrigger) : coreType(callingCoreType())
{
    if (!onCoreType(SLAVE_CORE))
        return;
    auto* process = new DiagADCSlave(channels, externalTrigger);
    bool kept = false;
    {
        SlaveInstances& instances = slaves();
        MutexLock lock(instances.mutex);
        const int32_t block = OSUtil::GetCurrentBlock();
        if (instances.byBlock.Contains(block))
            PANIC("2nd instance");
        else
            instances.byBlock.Insert(block, process);
        kept = instances.byBlock.Contains(block) && instances.byBlock.Get(block) == process;
    }
    if (!kept)
    {
        delete process;
        coreType = 0;
        return;
    }
    process->Start();
}

bool DiagADC::onCoreType(int32_t type)
{
    if (coreType == type)
        return true;
    PANIC("unexpected type");
    coreType = 0;
    return false;
}

bool DiagADC::installProgramInstance(DiagADCInterface* made)
{
    DiagADCInterface* none = nullptr;
    if (programInstance().compare_exchange_strong(none, made))
        return true;
    PANIC("2nd instance");
    delete made;
    // This handle owns nothing: its end leaves the first instance alone.
    coreType = 0;
    return false;
}

DiagADC::~DiagADC()
{
    if (coreType == STATIC_CORE)
    {
        delete programInstance().exchange(nullptr);
    }
    else if (coreType == SLAVE_CORE)
    {
        DiagADCSlave* process = nullptr;
        {
            SlaveInstances& instances = slaves();
            MutexLock lock(instances.mutex);
            const int32_t block = OSUtil::GetCurrentBlock();
            if (instances.byBlock.Contains(block))
            {
                process = instances.byBlock.Get(block);
                instances.byBlock.Remove(block);
            }
        }
        delete process;
    }
}

DiagADCInterface* DiagADC::instance(bool quiet)
{
    const int32_t type = callingCoreType();
    if (type == STATIC_CORE || type == DYNAMIC_CORE)
        return programInstance().load();
    if (type != SLAVE_CORE)
    {
        if (!quiet)
            PANIC("unexpected type");
        return nullptr;
    }
    SlaveInstances& instances = slaves();
    MutexLock lock(instances.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!instances.byBlock.Contains(block))
    {
        if (!quiet)
            PANIC("Block not found");
        return nullptr;
    }
    return instances.byBlock.Get(block);
}

uint16_t DiagADC::GetChannel(uint8_t channel)
{
    DiagADCInterface* adc = instance();
    return adc == nullptr ? 0 : adc->readChannel(channel);
}

bool DiagADC::isChannel(uint8_t channel)
{
    DiagADCInterface* adc = instance(true);
    return adc != nullptr && adc->isChannel(channel);
}

void DiagADC::registerUnit(uint8_t count, uint32_t dataAddress, uint8_t accessSize, uint32_t controlAddress,
                           uint8_t interruptSource)
{
    if (DiagADCInterface* adc = instance())
        adc->registerUnit(count, dataAddress, accessSize, controlAddress, interruptSource);
}

void DiagADC::trigger()
{
    if (DiagADCInterface* adc = instance())
        adc->trigger();
}

bool DiagADC::registerCommands()
{
    static const CommandRegistrar::Row rows[] = {
        {"~ADC? <inout:Int_0_255><out:Int_0_65535>", TOKEN_ADC, "NULL", &handleCommand, CommandRegistrar::NON_OFFICIALS},
    };
    return CommandRegistrar::RegisterSyntaxList(1, rows);
}

void DiagADC::handleCommand(ParsedCommand& command)
{
    const auto channel = static_cast<uint8_t>(command.getInt(0, 0));
    if (command.getToken() != TOKEN_ADC)
    {
        command.setAck(0);
        return;
    }
    if (!isChannel(channel))
    {
        command.setReplyCode(REPLY_BAD_ARGUMENT);
        command.setAck(0);
        return;
    }
    (void)command.setInt(GetChannel(channel), 1, 0);
    command.setAck(1);
}

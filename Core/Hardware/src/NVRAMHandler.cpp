/*
 * Gives each core's block access to a non-volatile memory handler and passes the calls on to the
 * handler's process. A registry under one lock maps blocks to handlers. The static core's handler
 * is shared with the module cores, while the other permitted core types own theirs. A core part
 * creates the entry when the core starts and removes it when the core ends, so callers look up the
 * handler by block in between.
 */
#include "NVRAMHandler.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "CommandRegistrar.h"
#include "CoreConfiguration.h"
#include "DynamicCoreParts.h"
#include "EventController.h"
#include "NVRAMHandlerProcess.h"
#include "NVRAMHandlerSignals.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ParsedCommand.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <set>

namespace
{
constexpr int32_t STATIC_CORE = 2;
constexpr int32_t MODULE_CORE = 4;

// The handler of every block that has one, and the static core's handler that the module's own cores
// share.
struct HandlerRegistry
{
    Mutex lock;
    BlockMap<NVRAMHandler*> byBlock GUARDED_BY(lock);
    NVRAMHandler* staticCore GUARDED_BY(lock) = nullptr;
};

HandlerRegistry& registry()
{
    static HandlerRegistry handlers;
    return handlers;
}

// 0 when there is no configuration, a type that create refuses.
int32_t currentCoreType()
{
    return CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0;
}

std::string currentCoreName()
{
    return CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetName() : std::string();
}

// The core part "NVRAMHandler": the block's handler from INIT phase 1 until the core ends.
class HandlerPart final : public DynamicCoreGroup
{
public:
    // The part's lifetime is the registration's: both calls work on the current block, so the part
    // must be made and destroyed in the block it serves.
    HandlerPart() { NVRAMHandler::create(); }
    ~HandlerPart() override { NVRAMHandler::destroy(); }
    void registerCommands() override { (void)NVRAMHandler::registerCommands(); }  // a core without parser has none
};

class HandlerPartMaker final : public DynamicGroupMaker
{
public:
    std::unique_ptr<DynamicCoreGroup> create(const DynamicCoreSetup&, InitSignal&) override
    {
        return std::make_unique<HandlerPart>();
    }
};

HandlerPartMaker partMaker;
// Registered while the program's static objects are built. It refers to partMaker, which must
// therefore stay defined above it.
const DynamicCoreParts::GroupRegistrar partRegistrar("NVRAMHandler", partMaker);

// The event controller reports a cold start of the calling block's handler.
bool blockColdStarted()
{
    // Asks exists first, because instanceForCore panics for a block without a handler.
    return NVRAMHandler::exists() && NVRAMHandler::instanceForCore()->isColdStart();
}

// The value itself is of no interest: initialising it makes the call before the program's normal
// work starts.
const bool coldStartQueryInstalled = (EventController::setColdStartQuery(&blockColdStarted), true);
}  // namespace

NVRAMHandler::NVRAMHandler(int32_t coreType, const std::string& coreName)
    : process(std::make_unique<NVRAMHandlerProcess>(coreType, coreName))
{
    process->Start();
}

NVRAMHandler::~NVRAMHandler() = default;

// Enters a handler for the current block: a new one, or for a module core the shared one. The
// static core must come first, and there may be only one at a time. Every refused case leaves the
// registry as it was.
void NVRAMHandler::create()
{
    HandlerRegistry& handlers = registry();
    MutexLock guard(handlers.lock);
    NVRAMHandler* handler = nullptr;
    switch (currentCoreType())
    {
    case STATIC_CORE:
        if (handlers.staticCore != nullptr)
        {
            PANIC("NVRAMHandler : 2nd static core");
            return;
        }
        handler = handlers.staticCore = new NVRAMHandler(STATIC_CORE, currentCoreName());
        break;
    case MODULE_CORE:
        if (handlers.staticCore == nullptr)
        {
            PANIC("NVRAMHandler : Dynamic core before static core");
            return;
        }
        handler = handlers.staticCore;
        break;
    case 6:
    case 7:
    case 8:
        handler = new NVRAMHandler(currentCoreType(), currentCoreName());
        break;
    default:
        PANIC("NVRAMHandler : Core type not allowed");
        return;
    }
    handlers.byBlock.Insert(OSUtil::GetCurrentBlock(), handler);
}

// Removes the current block's entry, and deletes the handler if this core owns it.
void NVRAMHandler::destroy()
{
    HandlerRegistry& handlers = registry();
    MutexLock guard(handlers.lock);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!handlers.byBlock.Contains(block))
    {
        PANIC("Block not found");
        return;
    }
    NVRAMHandler* handler = handlers.byBlock.Get(block);
    handlers.byBlock.Remove(block);
    const int32_t type = currentCoreType();
    // The shared handler belongs to the static core, so a module core gives up just its entry. The
    // static core has to end last, or the remaining entries would point to a deleted handler.
    if (type == MODULE_CORE)
        return;
    // Cleared so that a static core started later is not taken for a second one.
    if (type == STATIC_CORE)
        handlers.staticCore = nullptr;
    delete handler;
}

bool NVRAMHandler::registerCommands()
{
    static const CommandRegistrar::Row rows[] = {
        {"NV:~ASSERT <inout:Int_0_1>", TOKEN_ASSERT, "NULL", &handleCommand, CommandRegistrar::NON_OFFICIALS},
        {"NV:~ASSERT? <out:Int_0_1>", TOKEN_ASSERT_QUERY, "NULL", &handleCommand, CommandRegistrar::NON_OFFICIALS},
    };
    return CommandRegistrar::RegisterSyntaxList(sizeof rows / sizeof rows[0], rows);
}

// Handles both the setting and the query of the assert flag, for the handler of the calling block.
// Any other token is not acknowledged.
void NVRAMHandler::handleCommand(ParsedCommand& command)
{
    const int32_t token = command.getToken();
    if (token != TOKEN_ASSERT && token != TOKEN_ASSERT_QUERY)
    {
        command.setAck(0);
        return;
    }
    command.setAck(1);
    NVRAMHandler* handler = instanceForCore();
    if (handler == nullptr)
        return;
    if (token == TOKEN_ASSERT)
        handler->setAssertFlag(command.getInt(0, 0) != 0);
    else
        (void)command.setInt(handler->isAssertFlagSet() ? 1 : 0, 0, 0);  // the syntax gives the output
}

// -1 stands for the calling block. A block without a handler panics and gives null, so callers
// that are not sure ask exists first.
NVRAMHandler* NVRAMHandler::instanceForCore(int32_t block)
{
    HandlerRegistry& handlers = registry();
    MutexLock guard(handlers.lock);
    const int32_t key = block == -1 ? OSUtil::GetCurrentBlock() : block;
    if (!handlers.byBlock.Contains(key))
    {
        PANIC("Block not found");
        return nullptr;
    }
    return handlers.byBlock.Get(key);
}

bool NVRAMHandler::exists(int32_t block)
{
    HandlerRegistry& handlers = registry();
    MutexLock guard(handlers.lock);
    return handlers.byBlock.Contains(block == -1 ? OSUtil::GetCurrentBlock() : block);
}

// False means that the block has no handler; otherwise it returns only once the handler has
// started. The time limit does not end the wait, it only raises one panic.
bool NVRAMHandler::waitUntilStarted()
{
    if (!exists())
        return false;
    NVRAMHandler* handler = instanceForCore();
    uint32_t waited = 0;
    bool reported = false;
    while (!handler->isStarted())
    {
        OSUtil::Delay(START_POLL_MS);
        // Counts the delays asked for, not measured time, so the real wait may be somewhat longer.
        waited += START_POLL_MS;
        if (waited > START_WAIT_MS && !reported)
        {
            reported = true;
            PANIC("NVRAMHandler::waitUntilStarted() timeout after 20 sec.");
        }
    }
    return true;
}

void NVRAMHandler::powerOffAll()
{
    HandlerRegistry& handlers = registry();
    MutexLock guard(handlers.lock);
    // A set, because several blocks can share one handler: a static core with two module cores has
    // three entries but gets one shut-down signal.
    std::set<NVRAMHandler*> all;
    for (int index = 0; index < BlockMap<NVRAMHandler*>::SLOT_COUNT; ++index)
        if (const auto& slot = handlers.byBlock.SlotAt(index); slot.block != -1 && slot.value != nullptr)
            all.insert(slot.value);
    for (NVRAMHandler* handler : all)
        handler->powerOff();
}

int32_t NVRAMHandler::allocate(const std::string& name, uint32_t size, const void* defaultData, int32_t storageClass)
{
    // The process takes signed sizes. The limit keeps a size such as 0x80000000 from turning
    // negative; it becomes 0x7FFFFFFF instead. The same holds for the lengths in read and write.
    return process->allocate(name, static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX)), defaultData, storageClass);
}

bool NVRAMHandler::read(int32_t handle, void* destination, uint32_t length)
{
    return process->read(handle, destination, static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX)));
}

bool NVRAMHandler::write(int32_t handle, const void* source, uint32_t length)
{
    return process->write(handle, source, static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX)));
}

bool NVRAMHandler::isColdStart() const
{
    return process->isColdStart();
}

bool NVRAMHandler::isStarted() const
{
    return process->isStarted();
}

bool NVRAMHandler::isAccessAllowed() const
{
    return process->isAccessAllowed();
}

bool NVRAMHandler::admitsAccess() const
{
    return process->admitsAccess();
}

void NVRAMHandler::dumpStatistics() const
{
    process->dumpStatistics();
}

void NVRAMHandler::dumpAllocations() const
{
    process->dumpAllocations();
}

int32_t NVRAMHandler::getProcessPid() const
{
    return process->GetPid();
}

// Only sends the request; the process handles it in its own time, so the shut-down need not be
// finished when this returns.
void NVRAMHandler::powerOff()
{
    OSUtil::Send(new NVRAMHandlerShutDownSignal(), process->GetPid());
}

void NVRAMHandler::setAssertFlag(bool on)
{
    process->setAssertFlag(on);
}

bool NVRAMHandler::isAssertFlagSet() const
{
    return process->isAssertFlagSet();
}

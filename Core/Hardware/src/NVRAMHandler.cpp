#include "NVRAMHandler.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "CommandRegistrar.h"
#include "CoreConfiguration.h"
#include "DynamicCoreParts.h"
#include "EventController.h"
#include "FileReplacement.h"
#include "FileSystem.h"
#include "OSUtilProcessInfo.h"
#include "ParsedCommand.h"
#include "PendingWrites.h"
#include "StoredFileNotice.h"
#include "TraceForced.h"

#include <cstdio>
#include <cstring>
#include <memory>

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
    // The handlers alive, and whether the first of them found no folder of block files.
    int32_t alive GUARDED_BY(lock) = 0;
    bool storageCreated GUARDED_BY(lock) = false;
};

HandlerRegistry& registry()
{
    static HandlerRegistry handlers;
    return handlers;
}

// Counts a handler about to be made; whether the storage starts afresh for it.
bool countNewHandler(HandlerRegistry& handlers) REQUIRES(handlers.lock)
{
    if (handlers.alive++ == 0)
    {
        handlers.storageCreated = !FileSystem::existsShared(FileSystem::FLASH, NVRAMHandler::FOLDER);
        // No block is written before the first handler is made: what a write cut short left goes now.
        FileReplacement::RemoveLeftovers(FileSystem::FLASH, NVRAMHandler::FOLDER, FileReplacement::SHARED);
    }
    return handlers.storageCreated;
}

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
const DynamicCoreParts::GroupRegistrar partRegistrar("NVRAMHandler", partMaker);

// The event controller reports a cold start of the calling block's handler.
bool blockColdStarted()
{
    return NVRAMHandler::exists() && NVRAMHandler::instanceForCore()->isColdStart();
}

const bool coldStartQueryInstalled = (EventController::setColdStartQuery(&blockColdStarted), true);
}  // namespace

NVRAMHandler::NVRAMHandler(bool coldStart) : coldStart(coldStart)
{
    FileSystem::mkdirShared(FileSystem::FLASH, FOLDER);
}


NVRAMHandler::~NVRAMHandler() = default;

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
        handler = handlers.staticCore = new NVRAMHandler(countNewHandler(handlers));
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
        handler = new NVRAMHandler(countNewHandler(handlers));
        break;
    default:
        PANIC("NVRAMHandler : Core type not allowed");
        return;
    }
    handlers.byBlock.Insert(OSUtil::GetCurrentBlock(), handler);
}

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
    if (type == MODULE_CORE)
        return;
    if (type == STATIC_CORE)
        handlers.staticCore = nullptr;
    --handlers.alive;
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

int32_t NVRAMHandler::allocate(const std::string& name, uint32_t size, const void* defaultData, int32_t storageClass)
{
    if (storageClass < CLASS_IMMEDIATE || storageClass > CLASS_POWER_FAIL)
    {
        PANIC("NVRAMHandler : Invalid class");
        return -1;
    }
    Allocation allocation;
    allocation.fileName = std::string(FOLDER) + "/" + currentCoreName() + "_" + name + ".bin";
    allocation.bytes.assign(size, 0);
    if (defaultData != nullptr)
        std::memcpy(allocation.bytes.data(), defaultData, size);
    // A kept copy of another size is cut, emptied or of an older layout of the block: the defaults stand,
    // and the file is named.
    if (FILE* file = FileSystem::fopenShared(FileSystem::FLASH, allocation.fileName, "rb"))
    {
        std::vector<uint8_t> kept(size + 1);
        const size_t length = std::fread(kept.data(), 1, kept.size(), file);
        if (length == size)
            std::memcpy(allocation.bytes.data(), kept.data(), size);
        else
            StoredFileNotice::Report("NVRAMHandler", allocation.fileName,
                                     length > size ? "it holds more than the block's " + std::to_string(size) + " bytes"
                                                   : "it holds " + std::to_string(length) + " of the block's " +
                                                         std::to_string(size) + " bytes",
                                     "the block starts with its defaults");
        (void)FileSystem::fclose(file);  // only read
    }
    MutexLock guard(mutex);
    const int32_t handle = nextHandle++;
    allocations.emplace(handle, std::move(allocation));
    return handle;
}

NVRAMHandler::Allocation* NVRAMHandler::checkedAllocation(int32_t handle, uint32_t length)
{
    auto found = allocations.find(handle);
    if (found == allocations.end())
    {
        PANIC("NVRAMHandler : Unexpected handle");
        return nullptr;
    }
    if (length > found->second.bytes.size())
    {
        PANIC("too long");
        return nullptr;
    }
    return &found->second;
}

bool NVRAMHandler::read(int32_t handle, void* destination, uint32_t length)
{
    MutexLock guard(mutex);
    const Allocation* allocation = checkedAllocation(handle, length);
    if (allocation == nullptr)
        return false;
    std::memcpy(destination, allocation->bytes.data(), length);
    return true;
}

bool NVRAMHandler::write(int32_t handle, const void* source, uint32_t length)
{
    MutexLock guard(mutex);
    Allocation* allocation = checkedAllocation(handle, length);
    if (allocation == nullptr)
        return false;
    if (std::memcmp(allocation->bytes.data(), source, length) == 0)
        return true;
    std::memcpy(allocation->bytes.data(), source, length);
    return saveFile(*allocation);
}

bool NVRAMHandler::saveFile(const Allocation& allocation)
{
    // Written whole beside the kept copy and renamed over it, so that the program ended at any moment
    // leaves the old copy or the new one; the program's orderly end waits for the write.
    const PendingWrites::Hold writing;
    const std::string bytes(allocation.bytes.begin(), allocation.bytes.end());
    const bool saved = FileReplacement::Write(FileSystem::FLASH, allocation.fileName, FileReplacement::SHARED, bytes);
    if (!saved)
        TRACE_FORCE_STREAM("NVRAMHandler : cannot write " << allocation.fileName);
    return saved;
}

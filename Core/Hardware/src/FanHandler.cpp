#include "FanHandler.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "CoreConfiguration.h"
#include "DynamicCoreParts.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"

#include <memory>

namespace
{
// The module's handler and those of the hosted slave cores.
struct Handlers
{
    Mutex lock;
    FanHandler* module GUARDED_BY(lock) = nullptr;
    BlockMap<FanHandler*> bySlaveBlock GUARDED_BY(lock);
};

Handlers& handlers()
{
    static Handlers instances;
    return instances;
}

enum class Kind
{
    Module,
    Slave,
    Other
};

Kind currentKind()
{
    switch (CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0)
    {
    case 2:
    case 4:
        return Kind::Module;
    case 6:
        return Kind::Slave;
    default:
        PANIC("unexpected block");
        return Kind::Other;
    }
}

// The core part "FanHandler": the handler of the core from its creation in INIT phase 1 until the
// core lets it go.
class HandlerPart final : public DynamicCoreGroup
{
public:
    HandlerPart() { FanHandler::create(); }
    ~HandlerPart() override { FanHandler::destroy(); }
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
const DynamicCoreParts::GroupRegistrar partRegistrar("FanHandler", partMaker);
}  // namespace

FanHandler::FanHandler(bool mainCore) : AppProcess("FanHandler", PRIORITY, STACK_SIZE, 1), mainCore(mainCore) {}

FanHandler::~FanHandler() = default;

void FanHandler::create()
{
    const Kind kind = currentKind();
    if (kind == Kind::Other)
        return;
    Handlers& all = handlers();
    FanHandler* handler = nullptr;
    {
        MutexLock guard(all.lock);
        if (kind == Kind::Module && all.module != nullptr)
        {
            PANIC("2nd instance");
            return;
        }
        handler = new FanHandler(kind == Kind::Module);
        if (kind == Kind::Module)
            all.module = handler;
        else
            all.bySlaveBlock.Insert(OSUtil::GetCurrentBlock(), handler);
    }
    handler->Start();
}

void FanHandler::destroy()
{
    const Kind kind = currentKind();
    if (kind == Kind::Other)
        return;
    Handlers& all = handlers();
    FanHandler* handler = nullptr;
    {
        MutexLock guard(all.lock);
        if (kind == Kind::Module)
        {
            handler = all.module;
            all.module = nullptr;
        }
        else if (all.bySlaveBlock.Contains(OSUtil::GetCurrentBlock()))
        {
            handler = all.bySlaveBlock.Get(OSUtil::GetCurrentBlock());
            all.bySlaveBlock.Remove(OSUtil::GetCurrentBlock());
        }
    }
    if (handler == nullptr)
    {
        PANIC("no instance");
        return;
    }
    // The thread ends before the object goes.
    (void)OSUtil::KillProcess(handler->GetPid(), OSUtil::WAIT_INFINITE);  // another process: never false
    delete handler;
}

FanHandler* FanHandler::instance()
{
    const Kind kind = currentKind();
    if (kind == Kind::Other)
        return nullptr;
    Handlers& all = handlers();
    MutexLock guard(all.lock);
    FanHandler* handler = nullptr;
    if (kind == Kind::Module)
        handler = all.module;
    else if (all.bySlaveBlock.Contains(OSUtil::GetCurrentBlock()))
        handler = all.bySlaveBlock.Get(OSUtil::GetCurrentBlock());
    if (handler == nullptr)
        PANIC("no instance");
    return handler;
}

void FanHandler::sigHandler(SigBase* signal) { handleSystemSignal(signal); }

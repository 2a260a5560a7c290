#include "RFTagHandler.h"

#include "Assertion.h"
#include "DynamicCoreParts.h"
#include "OSUtil.h"

#include <atomic>

namespace
{
std::atomic<RFTagHandler*> instance{nullptr};

class RFTagHandlerMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return RFTagHandler::Create(); }
};

RFTagHandlerMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("RFTagHandler", maker);
}  // namespace

RFTagHandler::RFTagHandler() : AppProcess("RFTagHandler", PRIORITY, STACK_SIZE, 0) {}

RFTagHandler* RFTagHandler::Create()
{
    auto* handler = new RFTagHandler();
    if (instance.exchange(handler) != nullptr)
        PANIC("RFTagHandler: Instance already exists.");
    return handler;
}

RFTagHandler* RFTagHandler::Instance()
{
    RFTagHandler* handler = instance.load();
    if (handler == nullptr)
        PANIC("RFTagHandler: Instance does not exist.");
    return handler;
}

RFTagHandler::~RFTagHandler()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    RFTagHandler* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

void RFTagHandler::sigHandler(SigBase* signal) { handleSystemSignal(signal); }

#include "InterruptController.h"

#include "Assertion.h"

#include <atomic>

namespace
{
struct ControllerState
{
    std::atomic<InterruptController*> controller{nullptr};
    std::atomic<bool> initialised{false};
    std::atomic<InterruptController::Handler> handlers[InterruptController::SOURCE_COUNT] = {};
};

ControllerState& state()
{
    static ControllerState controllerState;
    return controllerState;
}

// The source's handler entry, or none after the panic that refuses the call.
std::atomic<InterruptController::Handler>* entry(uint32_t source)
{
    ControllerState& controller = state();
    if (controller.controller.load() == nullptr)
    {
        PANIC("InterruptController not initialized");
        return nullptr;
    }
    if (!controller.initialised.load())
    {
        PANIC("SimulatedInterruptController not initialized");
        return nullptr;
    }
    if (source >= InterruptController::SOURCE_COUNT)
    {
        PANIC("invalid source");
        return nullptr;
    }
    return &controller.handlers[source];
}
}  // namespace

InterruptController::InterruptController()
{
    if (state().controller.exchange(this) != nullptr)
        PANIC("2nd instance of InterruptController");
}

InterruptController::~InterruptController()
{
    ControllerState& controller = state();
    InterruptController* self = this;
    if (!controller.controller.compare_exchange_strong(self, nullptr))
        return;
    controller.initialised.store(false);
    for (auto& handler : controller.handlers)
        handler.store(nullptr);
}

void InterruptController::init()
{
    state().initialised.store(true);
}

bool InterruptController::isRunning()
{
    return state().controller.load() != nullptr && state().initialised.load();
}

int InterruptController::installHandler(int32_t, Handler handler, uint32_t source)
{
    std::atomic<Handler>* slot = entry(source);
    if (slot == nullptr)
        return 0;
    if (slot->exchange(handler) != nullptr)
        PANIC("source already active");
    return 1;
}

int InterruptController::removeHandler(int32_t, uint32_t source)
{
    std::atomic<Handler>* slot = entry(source);
    if (slot == nullptr)
        return 0;
    if (slot->exchange(nullptr) == nullptr)
        PANIC("source not active");
    return 1;
}

int InterruptController::requestInterrupt(uint32_t source, int32_t)
{
    std::atomic<Handler>* slot = entry(source);
    Handler handler = slot != nullptr ? slot->load() : nullptr;
    return handler != nullptr ? handler() : 0;
}

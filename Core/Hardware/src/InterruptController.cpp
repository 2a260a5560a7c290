#include "InterruptController.h"

#include "Assertion.h"
#include "HardwareInterruptController.h"
#include "SimulatedInterruptController.h"

#include <atomic>

namespace
{
std::atomic<InterruptControllerBase*> implementation{nullptr};

// The program's implementation, or none after the panic.
InterruptControllerBase* current()
{
    InterruptControllerBase* controller = implementation.load();
    if (controller == nullptr)
        PANIC("InterruptController not initialized");
    return controller;
}
}  // namespace

InterruptController::InterruptController(bool hardware)
{
    if (implementation.load() != nullptr)
        PANIC("2nd instance of InterruptController");
    InterruptControllerBase* made = hardware ? static_cast<InterruptControllerBase*>(new HardwareInterruptController)
                                             : new SimulatedInterruptController;
    delete implementation.exchange(made);
}

InterruptController::~InterruptController()
{
    InterruptControllerBase* controller = implementation.exchange(nullptr);
    if (controller == nullptr)
        PANIC("no instance of InterruptController");
    delete controller;
}

void InterruptController::init()
{
    if (InterruptControllerBase* controller = current())
        controller->init();
}

InterruptControllerBase* InterruptController::getImplementation()
{
    return implementation.load();
}

bool InterruptController::isRunning()
{
    InterruptControllerBase* controller = implementation.load();
    return controller != nullptr && controller->isInitialised();
}

int InterruptController::installHandler(int32_t unit, Handler handler, uint32_t source)
{
    InterruptControllerBase* controller = current();
    return controller == nullptr ? 0 : controller->installHandler(unit, handler, source);
}

int InterruptController::removeHandler(int32_t unit, uint32_t source)
{
    InterruptControllerBase* controller = current();
    return controller == nullptr ? 0 : controller->removeHandler(unit, source);
}

int InterruptController::requestInterrupt(uint32_t source, int32_t argument)
{
    InterruptControllerBase* controller = current();
    return controller == nullptr ? 0 : controller->requestInterrupt(source, argument);
}

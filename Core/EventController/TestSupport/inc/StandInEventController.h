#pragma once

#include "AppProcess.h"
#include "DeInitSignal.h"
#include "EventController.h"
#include "InitSignal.h"
#include "OSUtil.h"

// A block's "EventController" for a test that stands in for the real one: entered as the block's
// controller, so that the block's triggers come to it by the product path, while none of the controller's
// own work runs (its phases are a plain process's, and it holds no request back, having no registrations
// to wait for). A subclass takes the signals in its handler and ends the process (endProcess) in its own
// destructor, before its members go. Made, started and deleted in the block.
class StandInEventController : public EventController
{
public:
    StandInEventController()
    {
        setSignalFilter(0, {});
        EventController::enter(this);
    }
    ~StandInEventController() override { endProcess(); }

    void DefaultInitHandler(InitSignal* signal) override { AppProcess::DefaultInitHandler(signal); }
    void DefaultDeInitHandler(DeInitSignal* signal) override { AppProcess::DefaultDeInitHandler(signal); }

protected:
    // Leaves the block's controller place and ends the process, once: no handler runs afterwards.
    void endProcess()
    {
        if (ended)
            return;
        ended = true;
        EventController::leave();
        (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    }

private:
    bool ended = false;
};

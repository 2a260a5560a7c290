/*
 * Executes the requests of a queued driver in the driver's own process: a received signal is
 * recognised, run against the matching bios operation, given the result and returned to its
 * sender. Requests are taken one signal at a time, which keeps the operations sent to one process
 * in order. Signals of another type go on to the system handler.
 */
#include "QueuedDriverProcess.h"

#include "QueuedDriver.h"
#include "QueuedDriverSignal.h"
#include "SignalHandle.h"
#include "TypedObject.h"

QueuedDriverProcess::QueuedDriverProcess() = default;

QueuedDriverProcess::~QueuedDriverProcess() = default;

void QueuedDriverProcess::sigHandler(SigBase* signal)
{
    // Held by the handle while the driver works, which may wait: a kill there frees the request.
    SignalHandle<QueuedDriverSignal> request(signalCast<QueuedDriverSignal>(signal));
    if (request == nullptr)
    {
        handleSystemSignal(signal);
        return;
    }
    request->setResult(execute(*request));
    // The handle gives up the request before it is returned; otherwise it would free a signal that
    // the sender is about to read.
    request.release()->ReturnToSender();
}

int32_t QueuedDriverProcess::execute(QueuedDriverSignal& request)
{
    // The bios operations of the base, not the driver's own operations: those would queue again.
    DriverBase* driver = request.getDriver();
    if (driver == nullptr)
        return 0;
    const uint32_t unit = request.getUnit();
    switch (request.getOperation())
    {
    case DriverBase::OP_INIT:
        return driver->biosInit();
    case DriverBase::OP_DEVCLASS:
        return driver->biosDeviceClass();
    case DriverBase::OP_DEVINFO:
        return driver->biosDeviceInfo(request.getTagList());
    case DriverBase::OP_UNITINFO:
        return driver->biosUnitInfo(unit, request.getTagList());
    case DriverBase::OP_OPEN:
        return driver->biosOpen(unit, request.getOpenWord(), request.getPeripheral(), request.getFurtherWord());
    case DriverBase::OP_START:
        return driver->biosStart(unit);
    case DriverBase::OP_STOP:
        return driver->biosStop(unit);
    case DriverBase::OP_GETCONF:
        return driver->biosGetConfig(unit, request.getTagList());
    case DriverBase::OP_SETCONF:
        return driver->biosSetConfig(unit, request.getTagList());
    case DriverBase::OP_WRITE:
        // The bios gets the length field of the request itself, so a changed length travels back
        // with the answer and reaches a waiting caller.
        return driver->biosWrite(unit, request.getTransferWord(), request.getBuffer(), request.lengthField());
    case DriverBase::OP_READ:
        return driver->biosRead(unit, request.getTransferWord(), request.getBuffer(), request.lengthField());
    case DriverBase::OP_SIMINT:
        return driver->biosSimulateInterrupt(unit);
    // Codes without a bios operation yield 0, the same as a request without a driver.
    default:
        return 0;
    }
}

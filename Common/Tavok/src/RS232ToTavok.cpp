#include "RS232ToTavok.h"

#include <string>

#include "Assertion.h"
#include "NetworkSig.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RS232CallbackSignal.h"
#include "RS232Driver.h"
#include "RS232ToTavokTrace.h"
#include "TagList.h"
#include "TimeOverSignal.h"
#include "Trace.h"

TraceScope rs232CtrlScope("RS232Ctrl");
TraceScope rs232InScope("RS232In");
TraceScope rs232OutScope("RS232Out");

namespace
{
constexpr uint32_t DUMP_LIMIT = 30;

// Only one transport may own the serial driver's unit.
std::atomic<bool> instanceExists{false};
std::atomic<RS232ToTavok::DriverMaker> driverMaker{nullptr};

std::unique_ptr<RS232Driver> makeDriver()
{
    const RS232ToTavok::DriverMaker maker = driverMaker;
    return maker != nullptr ? maker() : std::make_unique<RS232Driver>();
}

// Panics with the text followed by the driver's result when it is not success; answers whether it was.
bool succeeded(int32_t result, const char* text)
{
    if (result == 1)
        return true;
    PANIC((text + std::to_string(result)).c_str());
    return false;
}
} // namespace

void traceRS232Block(const TraceScope& scope, const uint8_t* bytes, uint32_t count)
{
    TRACE_DATA(scope, bytes, count < DUMP_LIMIT ? count : DUMP_LIMIT);
}

void RS232ToTavok::SetDriverMaker(DriverMaker maker)
{
    driverMaker = maker;
}

RS232ToTavok::RS232ToTavok() : RS232ToTavok(makeDriver()) {}

RS232ToTavok::RS232ToTavok(std::unique_ptr<RS232Driver> serialDriver)
    : Peripheral(serialDriver.get(), UNIT), driver(std::move(serialDriver))
{
    soleInstance = !instanceExists.exchange(true);
    if (!soleInstance)
        PANIC("mspRS232Connection 2nd instance");
}

RS232ToTavok::~RS232ToTavok()
{
    (void)driver->StopUnit(UNIT, true);
    if (soleInstance)
        instanceExists = false;
}

int32_t RS232ToTavok::createProcess(int32_t dispatcher)
{
    setDispatcher(dispatcher);
    return OSUtil::CreateProcess(this, "RS232Connection", STACK_SIZE, PRIORITY, 0, 0);
}

void RS232ToTavok::onThreadStart()
{
    ownPid = OSUtil::GetCurrentPid();
    (void)driver->DriverInit();
    if (!succeeded(driver->OpenUnit(UNIT, DRIVER_BUFFER_SIZE, this, 0, true), "RS232 constructor: OpenUnit() returns "))
        return;
    // 115200 baud, 8 data bits, parity "N", 1 stop bit; the rest are the driver's own settings.
    TagList config(0x300, 1);
    config.set(0x1001, 512);
    config.set(0x1002, 512);
    config.set(0x1000, 115200);
    config.set(0x1003, 8);
    config.set(0x1005, 'N');
    config.set(0x1004, 1);
    config.set(0x1006, 0xFFFFFFFFu);
    config.set(0x380, 0);
    config.set(0x381, 1);
    config.set(0x382, 1);
    config.set(0x383, 1);
    config.set(0xFFFFFFFFu, 0);
    if (!succeeded(driver->SetConfig(UNIT, &config, true), "RS232 constructor: SetConfig() returns "))
        return;
    if (!succeeded(driver->StartUnit(UNIT, true), "RS232 constructor: StartUnit() returns "))
        return;
    startReading();
}

void RS232ToTavok::sigHandler(SigBase* signal)
{
    SignalHandle<> owned(signal);
    if (auto* event = signalCast<RS232ErrorSignal>(signal))
        return handleLineEvent(event->getErrorCode());
    if (signalCast<TimeOverSignal>(signal) != nullptr)
        return handleTimeOver(owned.get());
    if (auto* confirmation = signalCast<RS232ConfirmationSignal>(signal))
        return handleConfirmation(*confirmation);
    if (auto* indication = signalCast<RS232IndicationSignal>(signal))
        return handleIndication(*indication);
    if (signalCast<NetworkSig>(signal) != nullptr)
        return handleDropRequest();
    if (auto* unit = signalCast<TavokSig>(signal))
    {
        owned.release();
        return queueUnit(unit);
    }
}

int32_t RS232ToTavok::HandleEX(uint32_t event)
{
    OSUtil::Send(new RS232ErrorSignal(event), ownPid);
    return 0;
}

int32_t RS232ToTavok::HandleRX(uintptr_t data, uint32_t count, uint32_t status)
{
    OSUtil::Send(new RS232IndicationSignal(data, count, status), ownPid);
    return 0;
}

int32_t RS232ToTavok::HandleTX(uintptr_t data, uint32_t count, uint32_t status)
{
    OSUtil::Send(new RS232ConfirmationSignal(data, count, status), ownPid);
    return 0;
}

void RS232ToTavok::returnToDispatcher(TavokSig* unit, int32_t kind, int32_t error) const
{
    unit->setKind(kind);
    unit->setErr(error);
    unit->setSource(RS232_SOURCE);
    unit->setNode(NODE);
    OSUtil::Send(unit, dispatcherPid);
}

void RS232ToTavok::reportNode(int32_t event) const
{
    auto* change = new NetworkSig();
    change->setSource(RS232_SOURCE);
    change->setNode(NODE);
    change->setNodeType(NetworkSig::CONTROLLER);
    change->setEvent(event);
    change->setAttributes(0);
    OSUtil::Send(change, dispatcherPid);
}

void RS232ToTavok::handleLineEvent(uint32_t code)
{
    const char* text = nullptr;
    bool resets = false;
    switch (code)
    {
    case DCD_LOW: text = " DCD gone LOW"; break;
    case DSR_LOW: text = " DSR gone LOW"; break;
    case DSR_HIGH: text = " DSR gone HIGH"; resets = true; break;
    case OVERRUN: text = " OverRun"; resets = true; break;
    default: return;
    }
    TRACE_STREAM(rs232CtrlScope, 1, "RS232 ErrorSig: " << code << text);
    if (resets && connected())
        resetInterface(STAT_RESET_BY_RS232);
}

void RS232ToTavok::handleDropRequest()
{
    TRACE_STREAM(rs232CtrlScope, 1, "Received NetworkSig: " << (state == STAT_ACTIVE ? "reset by TAVOK" : "????"));
    if (connected())
        resetInterface(STAT_RESET_BY_TAVOK);
}

void RS232ToTavok::resetInterface(int32_t reason)
{
    TRACE_STREAM(rs232CtrlScope, 1, "RS232 ResetInterface: reason " << reason << " status " << state);
    if (connected())
        state = reason;
    (void)driver->AbortTransmit(UNIT);
    (void)driver->AbortReceive(UNIT);
    while (!transmitQueue.empty())
    {
        returnToDispatcher(transmitQueue.front().release(), TavokSig::KIND_TRANSMIT_ERROR, TRANSMIT_FAILED);
        transmitQueue.pop_front();
    }
    inReception.reset();
    // The reset finishes when the aborted read and write have reported back: each calls it again.
    if (receiveBuffer || transmitBuffer)
        return;
    if (state == STAT_RESET_BY_RS232)
    {
        TRACE_STREAM(rs232CtrlScope, 1, "RS232 ResetInterface: send NetworkSig REMOVED_NODE");
        reportNode(NetworkSig::REMOVED_NODE);
    }
    windowCount = 0;
    state = STAT_INIT;
    startReading();
}

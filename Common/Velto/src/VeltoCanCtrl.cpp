#include "VeltoCanCtrl.h"

#include "Assertion.h"
#include "CanTraceProcess.h"
#include "DriverBase.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "VeltoIf.h"

namespace
{
constexpr uint32_t FRAME_LENGTH = 8;
// A transmission still pending at this many supervision ticks resets the unit.
constexpr uint8_t PENDING_TICKS_LIMIT = 1;
} // namespace

VeltoCanCtrl::VeltoCanCtrl(DriverBase* driver, uint32_t unit)
    : Peripheral(driver, unit), transmitDone(0), errorFlags(0), eventFlags(0), transmitPending(0),
      pendingCounter(0), owner(nullptr)
{
}

VeltoCanCtrl::~VeltoCanCtrl() = default;

bool VeltoCanCtrl::Attach(VeltoIf* newOwner)
{
    owner.store(newOwner);
    resetList.set(TAG_RESET, 1);
    startList.set(TAG_RESET, 0);
    DriverBase* driver = getDriver();
    return driver->DriverInit() == 1 && driver->OpenUnit(getUnit(), OPEN_WORD, this, 0, true) == 1 &&
           driver->StartUnit(getUnit(), true) == 1;
}

bool VeltoCanCtrl::WriteFrame(const VeltoMessage& message)
{
    {
        std::lock_guard<std::mutex> guard(lastWrittenLock);
        lastWritten = message;
    }
    VeltoMessage frame = message;
    uint32_t length = FRAME_LENGTH;
    return getDriver()->Write(getUnit(), 0, &frame, &length, true) == 1;
}

int VeltoCanCtrl::Supervise()
{
    VeltoIf* bus = owner.load();
    if (bus == nullptr)
        return VeltoIf::STATE_NOT_STARTED;
    switch (bus->GetBusState())
    {
    case VeltoIf::STATE_STARTING:
    {
        // What arrived before the start is dropped.
        bus->ResetRxQueue();
        transmitPending = 0;
        pendingCounter = 0;
        if (getDriver()->SetConfig(getUnit(), &startList, true) != 1)
            PANIC("Supervise: MSCAN start failed");
        transmitDone = 0;
        if (!WriteFrame(VeltoMessage()))
            PANIC("Supervise: MSCAN write failed");
        bus->SetBusState(VeltoIf::STATE_OFFLINE);
        break;
    }
    case VeltoIf::STATE_OFFLINE:
        if (transmitDone != 0)
        {
            // Counts given before the bus was online are not acknowledgements of a send.
            OSUtil::SetFastSem(0, bus->GetTransmitPid());
            bus->SetBusState(VeltoIf::STATE_ONLINE);
        }
        break;
    case VeltoIf::STATE_ONLINE:
    {
        if (transmitPending != 0 && ++pendingCounter > PENDING_TICKS_LIMIT)
        {
            if (getDriver()->SetConfig(getUnit(), &resetList, true) != 1)
                PANIC("Supervise: MSCAN reset failed");
            // Releases the waiting Send, which then fails.
            OSUtil::SignalFastSem(bus->GetTransmitPid());
            bus->SetBusState(VeltoIf::STATE_STARTING);
        }
        const uint8_t errors = errorFlags;
        if (errors & ERROR_RX_QUEUE_FULL)
            PANIC("Supervise: receive queue full");
        if (errors & ERROR_RX_OVERRUN)
            PANIC("Supervise: MSCAN rx buffer overrun");
        if (errors & ERROR_BUS_OFF)
            PANIC("Supervise: MSCAN bus off");
        break;
    }
    default:
        break;
    }
    return bus->GetBusState();
}

bool VeltoCanCtrl::Send(const VeltoMessage& message)
{
    VeltoIf* bus = owner.load();
    if (bus == nullptr)
        return false;
    // While the bus trace captures the bus alone, the firmware's own traffic stays off it; what the
    // tester injects goes out as it is.
    if (CanTraceProcess* trace = CanTraceProcess::Active(); trace != nullptr && trace->IsExclusive())
        return OSUtil::GetCurrentPid() == bus->GetTransmitPid() || WriteFrame(message);
    if (bus->GetBusState() != VeltoIf::STATE_ONLINE)
        return false;
    transmitDone = 0;
    if (!WriteFrame(message))
        return false;
    transmitPending = 1;
    pendingCounter = 0;
    bool running = true;
    OSUtil::WaitFastSem(1, &running);
    transmitPending = 0;
    return running && transmitDone != 0;
}

VeltoMessage VeltoCanCtrl::MessageOf(const Frame& frame)
{
    VeltoMessage message;
    message.descriptor = static_cast<uint16_t>((frame.identifier & 0xFFF0) | (frame.lengthCode & 0x0F));
    for (int i = 0; i < 4; ++i)
    {
        message.data[2 * i] = static_cast<uint8_t>(frame.data[i].word >> 8);
        message.data[2 * i + 1] = static_cast<uint8_t>(frame.data[i].word);
    }
    return message;
}

int32_t VeltoCanCtrl::HandleRX(uintptr_t data, uint32_t, uint32_t status)
{
    VeltoIf* bus = owner.load();
    const auto* frame = reinterpret_cast<const Frame*>(data);
    if (bus == nullptr || frame == nullptr)
        return 0;
    const VeltoMessage message = MessageOf(*frame);
    if (bus->IsLanOnline())
        bus->SendTo(message, "LAN");
    // A frame on the bus: the hardware is alive.
    pendingCounter = 0;
    if (CanTraceProcess* trace = CanTraceProcess::Active())
    {
        trace->CanFrameReceived(message, status);
        if (trace->IsExclusive())
            return 0;
    }
    if (bus->GetBusState() == VeltoIf::STATE_ONLINE &&
        bus->IsForLocalNode(static_cast<uint16_t>(frame->identifier & 0xFFF0), message.data[0]))
    {
        if (!bus->StoreReceived(message))
            errorFlags |= ERROR_RX_QUEUE_FULL;
    }
    return 0;
}

int32_t VeltoCanCtrl::HandleTX(uintptr_t, uint32_t, uint32_t)
{
    VeltoIf* bus = owner.load();
    if (bus == nullptr)
        return 0;
    if (CanTraceProcess* trace = CanTraceProcess::Active())
    {
        if (const uint8_t events = eventFlags.exchange(0); events != 0)
            trace->CanStatus(events);
        VeltoMessage written;
        {
            std::lock_guard<std::mutex> guard(lastWrittenLock);
            written = lastWritten;
        }
        trace->CanFrameSent(written);
        if (trace->IsExclusive())
            return 0;
    }
    transmitDone = 1;
    OSUtil::SignalFastSem(bus->GetTransmitPid());
    return 0;
}

int32_t VeltoCanCtrl::HandleEX(uint32_t event)
{
    if (event & EVENT_RX_OVERRUN)
        errorFlags |= ERROR_RX_OVERRUN;
    else if (event & EVENT_BUS_OFF)
        errorFlags |= ERROR_BUS_OFF;
    else
    {
        // Kept for the bus trace until the next transmit event reports them.
        eventFlags |= static_cast<uint8_t>(event);
        if (CanTraceProcess* trace = CanTraceProcess::Active())
            trace->CanStatus(event);
    }
    return 0;
}

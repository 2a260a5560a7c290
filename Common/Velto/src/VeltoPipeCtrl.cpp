#include "VeltoPipeCtrl.h"

#include "CanTraceProcess.h"
#include "OSUtilProcessInfo.h"
#include "Trace.h"
#include "TraceScope.h"
#include "VeltoIf.h"

namespace
{
TraceScope pipeScope("VeltoPipeNewMessage");

constexpr uint32_t STARTING_LIMIT_MS = 1000;
constexpr uint32_t SUPERVISION_STEP_MS = 100;
constexpr uint8_t CONTROL_ONLINE = 3;
constexpr uint8_t CONTROL_OFFLINE = 4;
} // namespace

VeltoPipeCtrl::Client::Client(VeltoPipeCtrl& controller, const std::string& pipeName, uint32_t bufferSize)
    : PipeClient(pipeName, bufferSize), controller(controller)
{
}

VeltoPipeCtrl::Client::~Client()
{
    Close();
}

void VeltoPipeCtrl::Client::OnData(const uint8_t* data, int count)
{
    controller.HandleData(data, count);
}

void VeltoPipeCtrl::Client::OnConnected()
{
    if (VeltoIf* owner = controller.owner.load())
        (void)owner->ChangeBusState(VeltoIf::STATE_STARTING, VeltoIf::STATE_OFFLINE);
}

void VeltoPipeCtrl::Client::OnDisconnected()
{
    // The pipe thread connects again at once, retrying every 500 ms.
    if (VeltoIf* owner = controller.owner.load())
        owner->SetBusState(VeltoIf::STATE_OFFLINE);
}

VeltoPipeCtrl::VeltoPipeCtrl(const std::string& pipeName, uint32_t bufferSize)
    : owner(nullptr), startingCounter(0), client(*this, pipeName, bufferSize)
{
}

VeltoPipeCtrl::~VeltoPipeCtrl()
{
    client.Close();
}

bool VeltoPipeCtrl::Attach(VeltoIf* newOwner)
{
    owner.store(newOwner);
    return true;
}

void VeltoPipeCtrl::Start()
{
    client.Start();
}

int VeltoPipeCtrl::Supervise()
{
    VeltoIf* bus = owner.load();
    if (bus == nullptr)
        return VeltoIf::STATE_NOT_STARTED;
    if (bus->GetBusState() == VeltoIf::STATE_STARTING)
    {
        bus->ResetRxQueue();
        startingCounter += SUPERVISION_STEP_MS;
        // Only while still starting: the hub's "online" may have come meanwhile.
        if (startingCounter > STARTING_LIMIT_MS)
            (void)bus->ChangeBusState(VeltoIf::STATE_STARTING, VeltoIf::STATE_OFFLINE);
    }
    return bus->GetBusState();
}

void VeltoPipeCtrl::Encode(const VeltoMessage& message, uint8_t* wire)
{
    wire[0] = static_cast<uint8_t>(message.descriptor >> 8);
    wire[1] = static_cast<uint8_t>(message.descriptor);
    for (int i = 0; i < 8; ++i)
        wire[2 + i] = message.data[i];
}

VeltoMessage VeltoPipeCtrl::Decode(const uint8_t* wire)
{
    VeltoMessage message;
    message.descriptor = static_cast<uint16_t>(wire[0] << 8 | wire[1]);
    for (int i = 0; i < 8; ++i)
        message.data[i] = wire[2 + i];
    return message;
}

bool VeltoPipeCtrl::Send(const VeltoMessage& message)
{
    VeltoIf* bus = owner.load();
    if (bus == nullptr || OSUtil::GetCurrentPid() != bus->GetTransmitPid() ||
        bus->GetBusState() != VeltoIf::STATE_ONLINE)
        return false;
    // Descriptor 0 is the hub's control message: the firmware never sends one (a LAN client's message
    // relayed here would switch every other node offline).
    if (message.descriptor == 0)
        return false;
    if (CanTraceProcess* trace = CanTraceProcess::Active())
        trace->MediumMessage(message, "PIPE", false);
    uint8_t wire[PIPE_MESSAGE_SIZE];
    Encode(message, wire);
    return client.Write(wire, PIPE_MESSAGE_SIZE) > 0;
}

void VeltoPipeCtrl::HandleData(const uint8_t* data, int count)
{
    TRACE_FLOW(pipeScope);
    VeltoIf* bus = owner.load();
    if (bus == nullptr)
        return;
    if (count < static_cast<int>(PIPE_MESSAGE_SIZE))
    {
        // Never decode a message from the bytes of an earlier one.
        TRACE_STREAM(pipeScope, 1, "VeltoPipeIf: short message of " << count << " bytes dropped");
        return;
    }
    const VeltoMessage message = Decode(data);
    bus->SendTo(message, "LAN");
    if (CanTraceProcess* trace = CanTraceProcess::Active())
        trace->MediumMessage(message, "PIPE", true);
    TRACE_PRINTF(pipeScope, 1,
                 "VeltoPipeIf: Velto Msg Received: %04x, %02x, %02x, %02x, %02x, %02x, %02x, %02x, %02x",
                 message.descriptor, message.data[0], message.data[1], message.data[2], message.data[3],
                 message.data[4], message.data[5], message.data[6], message.data[7]);
    if (message.descriptor == 0)
    {
        if (message.data[0] == CONTROL_ONLINE)
        {
            bus->SetBusState(VeltoIf::STATE_ONLINE);
            TRACE_STREAM(pipeScope, 1, "VeltoPipeIf: online");
        }
        else if (message.data[0] == CONTROL_OFFLINE)
        {
            bus->SetBusState(VeltoIf::STATE_OFFLINE);
            TRACE_STREAM(pipeScope, 1, "VeltoPipeIf: offline");
        }
        return;
    }
    // A bus that sends faster than the firmware takes its messages must not end the program: the message
    // that finds the ring full is dropped and traced.
    if (!bus->StoreReceived(message))
        TRACE_STREAM(pipeScope, 1, "VeltoPipeIf: receive queue full");
}

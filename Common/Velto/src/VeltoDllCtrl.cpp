#include "VeltoDllCtrl.h"

#include <atomic>
#include <cstring>
#include <string>

#include "CanTraceProcess.h"
#include "OSUtilProcessInfo.h"
#include "Trace.h"
#include "TraceScope.h"
#include "VeltoIf.h"
#include "VeltoLibraryExports.h"
#include "VeltoMessageText.h"

namespace
{
TraceScope dllScope("VeltoDllNewMessage");

// The library transport's state, shared by the controller and the exports.
std::atomic<VeltoIf*>& Owner()
{
    static std::atomic<VeltoIf*> owner{nullptr};
    return owner;
}

std::atomic<VeltoReceiveMessageFunc>& Callback()
{
    static std::atomic<VeltoReceiveMessageFunc> callback{nullptr};
    return callback;
}

uint16_t Exchanged(uint16_t value)
{
    return static_cast<uint16_t>(value << 8 | value >> 8);
}

VeltoMessage FromHost(unsigned short descriptor, const unsigned char (&data)[8])
{
    VeltoMessage message;
    message.descriptor = Exchanged(descriptor);
    std::memcpy(message.data, data, 8);
    return message;
}
} // namespace

VeltoDllCtrl::VeltoDllCtrl() = default;

VeltoDllCtrl::~VeltoDllCtrl()
{
    Owner().store(nullptr);
}

bool VeltoDllCtrl::Attach(VeltoIf* owner)
{
    Owner().store(owner);
    return true;
}

int VeltoDllCtrl::Supervise()
{
    return VeltoIf::STATE_ONLINE;
}

void VeltoDllCtrl::Start() {}

bool VeltoDllCtrl::Send(const VeltoMessage& message)
{
    VeltoIf* bus = Owner().load();
    if (bus == nullptr || OSUtil::GetCurrentPid() != bus->GetTransmitPid() ||
        bus->GetBusState() != VeltoIf::STATE_ONLINE)
        return false;
    if (CanTraceProcess* trace = CanTraceProcess::Active())
        trace->MediumMessage(message, "DLL", false);
    const VeltoReceiveMessageFunc callback = Callback().load();
    if (callback == nullptr)
        return false;
    const uint8_t* d = message.data;
    return callback(Exchanged(message.descriptor), d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]) > 0;
}

extern "C" void VeltoSendMessage(unsigned short descriptor, unsigned char d0, unsigned char d1, unsigned char d2,
                                 unsigned char d3, unsigned char d4, unsigned char d5, unsigned char d6,
                                 unsigned char d7)
{
    TRACE_FLOW(dllScope);
    VeltoIf* bus = Owner().load();
    if (bus == nullptr)
        return;
    const VeltoMessage message = FromHost(descriptor, {d0, d1, d2, d3, d4, d5, d6, d7});
    if (CanTraceProcess* trace = CanTraceProcess::Active())
        trace->MediumMessage(message, "DLL", true);
    if (!bus->IsForLocalNode(message.descriptor, message.data[0]))
        return;
    // A host that sends faster than the firmware takes its messages must not end the program: the message
    // that finds the ring full is dropped and traced.
    if (!bus->StoreReceived(message))
        TRACE_STREAM(dllScope, 1, "VeltoDllCtrl: receive queue full");
}

extern "C" void VeltoSetReceiveMessageFuncPtr(VeltoReceiveMessageFunc function)
{
    Callback().store(function);
}

extern "C" wchar_t* VeltoMessageToString(unsigned short descriptor, unsigned char d0, unsigned char d1,
                                         unsigned char d2, unsigned char d3, unsigned char d4, unsigned char d5,
                                         unsigned char d6, unsigned char d7)
{
    const std::string text = VeltoMessageText(FromHost(descriptor, {d0, d1, d2, d3, d4, d5, d6, d7}));
    auto* wide = new wchar_t[text.size() + 1];
    for (size_t i = 0; i < text.size(); ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    wide[text.size()] = L'\0';
    return wide;
}

extern "C" void VeltoFreeString(wchar_t* text)
{
    delete[] text;
}

#include "IdentityMessageSig.h"

#include "Assertion.h"
#include "SignalType.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(IdentityMessageSig, VeltoSig, SignalType::KIND_SIGNAL, "IdentityMessageSig")

namespace
{
std::string PayloadOf(const std::string& type, const std::string& serial)
{
    return type + '\0' + serial + '\0';
}
} // namespace

IdentityMessageSig::IdentityMessageSig()
{
    SetChannel(VELTO_CH_IDN);
}

IdentityMessageSig::IdentityMessageSig(uint32_t node, const std::string& type, const std::string& serial)
    : payload(reinterpret_cast<const uint8_t*>(PayloadOf(type, serial).data()),
              static_cast<uint16_t>(PayloadOf(type, serial).size()))
{
    SetChannel(VELTO_CH_IDN);
    SetNode(node);
    SetDestination(VELTO_NO_DESTINATION);
    SetLength(static_cast<uint16_t>(PayloadOf(type, serial).size()));
}

IdentityMessageSig::~IdentityMessageSig() = default;

uint8_t IdentityMessageSig::GetOutboundData(uint8_t* destination, uint32_t count)
{
    if (payload.Get() == nullptr)
    {
        PANIC("CopyOutboundData: no buffer");
        return 0;
    }
    if (payload.Position() + count > GetLength())
    {
        PANIC("CopyOutboundData: too much data");
        return 0;
    }
    return payload.Read(destination, count, GetLength());
}

uint8_t IdentityMessageSig::PutInboundData(const uint8_t* source, uint32_t count)
{
    if (payload.Position() + count > GetLength())
    {
        PANIC("CopyInboundData: buffer too small");
        return 0;
    }
    return payload.Write(source, count, GetLength());
}

VeltoSig* IdentityMessageSig::Duplicate() const
{
    auto* copy = new IdentityMessageSig;
    copy->CopyTransferFields(*this);
    if (payload.Get() != nullptr)
        copy->payload = TransferBuffer(payload.Get(), GetLength());
    return copy;
}

std::string IdentityMessageSig::TextAt(uint32_t& offset) const
{
    std::string text;
    const uint8_t* bytes = payload.Get();
    while (bytes != nullptr && offset < GetLength() && bytes[offset] != 0)
        text += static_cast<char>(bytes[offset++]);
    ++offset;
    return text;
}

std::string IdentityMessageSig::GetTypeText() const
{
    uint32_t offset = 0;
    return TextAt(offset);
}

std::string IdentityMessageSig::GetSerialText() const
{
    uint32_t offset = 0;
    TextAt(offset);
    return TextAt(offset);
}

std::string IdentityMessageSig::ToString() const
{
    return TraceFormat("NMT  %2lu  *  IDN  %s  %s", static_cast<unsigned long>(GetNode()), GetTypeText().c_str(),
                       GetSerialText().c_str());
}

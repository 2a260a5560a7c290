#include "VeltoMessage.h"

namespace
{
constexpr uint16_t DIRECTED_BIT = 0x0200;
constexpr uint16_t NODE_BIT4 = 0x8000;
constexpr uint16_t DESTINATION_BIT4 = 0x4000;

// Per transfer type: whether its header carries a destination.
constexpr bool HAS_DESTINATION[16] = {false, true,  true,  false, false, false, true,  true,
                                      true,  true,  true,  true,  true,  true,  false, false};
} // namespace

void VeltoMsgBuild(VeltoMessage& message, uint32_t channel, bool directed, uint32_t node, uint32_t destination)
{
    uint32_t descriptor = ((node & 0xFFF0) << 1) | (destination & 0x10) | channel;
    descriptor = (descriptor << 5) | (node & 0x0F);
    descriptor = (descriptor << 5) | (directed ? 0x0208u : 0x0008u);
    message.descriptor = static_cast<uint16_t>(descriptor);
}

void VeltoMsgSetHeader(VeltoMessage& message, uint32_t type, uint32_t destination)
{
    message.data[0] = static_cast<uint8_t>((type << 4) | (destination & 0x0F));
}

void VeltoMsgSetByte1(VeltoMessage& message, uint32_t value)
{
    message.data[1] = static_cast<uint8_t>(value);
}

void VeltoMsgSetLength16(VeltoMessage& message, uint32_t value)
{
    message.data[1] = static_cast<uint8_t>(value >> 8);
    message.data[2] = static_cast<uint8_t>(value);
}

uint32_t VeltoMsgChannel(const VeltoMessage& message)
{
    return (message.descriptor >> 10) & 0x0F;
}

bool VeltoMsgIsDirected(const VeltoMessage& message)
{
    return (message.descriptor & DIRECTED_BIT) != 0;
}

uint32_t VeltoMsgNode(const VeltoMessage& message)
{
    return ((message.descriptor >> 5) & 0x0F) | ((message.descriptor & NODE_BIT4) != 0 ? 0x10u : 0u);
}

bool VeltoTypeHasDestination(uint32_t type)
{
    return type < 16 && HAS_DESTINATION[type];
}

uint32_t VeltoMsgDestination(const VeltoMessage& message)
{
    if (VeltoMsgChannel(message) == 0 || !VeltoMsgIsDirected(message) || !VeltoTypeHasDestination(VeltoMsgType(message)))
        return VELTO_NO_DESTINATION;
    return (message.data[0] & 0x0F) | ((message.descriptor & DESTINATION_BIT4) != 0 ? 0x10u : 0u);
}

uint32_t VeltoMsgType(const VeltoMessage& message)
{
    return message.data[0] >> 4;
}

uint32_t VeltoMsgByte1(const VeltoMessage& message)
{
    return message.data[1];
}

uint32_t VeltoMsgLength16(const VeltoMessage& message)
{
    return (static_cast<uint32_t>(message.data[1]) << 8) | message.data[2];
}

bool VeltoMsgIsAnswer(const VeltoMessage& message)
{
    if (VeltoMsgChannel(message) == 0 || !VeltoMsgIsDirected(message))
        return false;
    const uint32_t type = VeltoMsgType(message);
    return type == VELTO_S_ACK || type == VELTO_B_ACCEPT || type == VELTO_B_ACK || type == VELTO_B_ERROR;
}

bool VeltoMsgOpensTransfer(const VeltoMessage& message)
{
    if (VeltoMsgChannel(message) == 0 || !VeltoMsgIsDirected(message))
        return true;
    const uint32_t type = VeltoMsgType(message);
    return type == VELTO_S_TO_ONE || type == VELTO_B_START_ALL || type == VELTO_B_START_ONE ||
           type == VELTO_F_START_ONE || type == VELTO_N_START_ONE;
}

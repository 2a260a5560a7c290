#include "VeltoMessageText.h"

#include "Trace.h"

namespace
{
const char* const CHANNEL_NAMES[VELTO_CHANNELS_USED] = {"NMT", "SYC", "HTS", "rem", "ANA",
                                                        "STH", "tvk", "IDN", "REM", "TVK"};

const char* ChannelName(uint32_t channel)
{
    return channel < VELTO_CHANNELS_USED ? CHANNEL_NAMES[channel] : "Unknown Channel !!! ";
}

std::string NodeColumn(uint32_t node)
{
    return node < 32 ? TraceFormat("%2u", node) : std::string(" *");
}

// The payload bytes from..to (inclusive) in hex and as characters.
std::string Payload(const VeltoMessage& message, int from, int to)
{
    std::string hex;
    std::string text;
    for (int i = from; i <= to; ++i)
    {
        const uint8_t byte = message.data[i];
        hex += TraceFormat("%02X ", byte);
        text += byte < 32 || byte == 127 ? '.' : static_cast<char>(byte);
    }
    return hex + " " + text;
}

const char* ErrorName(uint32_t code)
{
    switch (code)
    {
    case VELTO_ERR_BUF_TOO_SMALL: return "BUF_TOO_SMALL   ";
    case VELTO_ERR_TOO_MUCH_DATA: return "TOO_MUCH_DATA   ";
    case VELTO_ERR_TOO_LITTLE_DATA: return "TOO_LITTLE_DATA ";
    case VELTO_ERR_DST_NOT_READY: return "DST_NOT_READY   ";
    case VELTO_ERR_DST_NOT_RUNNING: return "DST_NOT_RUNNING ";
    case VELTO_ERR_SEGMENT_SEQUENCE: return "SEGMENT_SEQUENCE";
    case VELTO_ERR_IOERR_NO_BUFFER: return "IOERR_NO_BUFFER ";
    default: return "Unknown Error !!! ";
    }
}

unsigned long Value32(const VeltoMessage& message, int first)
{
    const uint8_t* d = message.data + first;
    return static_cast<unsigned long>(d[0]) << 24 | static_cast<unsigned long>(d[1]) << 16 |
           static_cast<unsigned long>(d[2]) << 8 | d[3];
}

unsigned Attributes(const VeltoMessage& message)
{
    return static_cast<unsigned>(message.data[6] << 8 | message.data[4]);
}

std::string BibopText(const VeltoMessage& message)
{
    static const char* const COMMANDS[] = {"REV", "ADR", "SIZE", "FLAGS", "BEGIN",
                                           "SEG", "END", "DUMP", "RESTART", "JUMP"};
    const uint32_t command = message.data[0] >> 4;
    const char* name = message.data[0] > 159 ? "unknown cmd!" : COMMANDS[command];
    return TraceFormat("%s %08lX", name, Value32(message, 4));
}

std::string NmtText(const VeltoMessage& message)
{
    const std::string head = "NMT   *  *  ";
    const std::string id = TraceFormat("%08lX", Value32(message, 0));
    if (VeltoMsgIsDirected(message))
        return TraceFormat("NMT  %2u  *  AM   ", VeltoMsgNode(message)) + id +
               TraceFormat("  %04X  %2u  %02X", Attributes(message), message.data[5], message.data[7]);
    static const char* const NAMES[16] = {"RES", "NNR", "NNA", "NNW", "LFW", "ISQ", "ISA", "RBQ",
                                          "RBA", "NSQ", "NSA", "",    "",    "DLD", "ULD", "CTL"};
    const uint32_t code = VeltoMsgNode(message) & 0x0F;
    const std::string name = std::string(NAMES[code]) + "  ";
    switch (code)
    {
    case VELTO_NMT_NNR: return head + name + id + TraceFormat("  %04X", Attributes(message));
    case VELTO_NMT_NNA:
    case VELTO_NMT_NNW:
    case VELTO_NMT_LFW: return head + name + id + TraceFormat("  %04X  %2u", Attributes(message), message.data[5]);
    case VELTO_NMT_ISQ:
    case VELTO_NMT_NSQ:
    case VELTO_NMT_NSA: return head + name + id + TraceFormat("  %2u", message.data[4]);
    case VELTO_NMT_ISA:
    {
        std::string characters;
        for (int i = 5; i < 8 && message.data[i] != 0; ++i)
            characters += static_cast<char>(message.data[i]);
        return head + name + id + TraceFormat("  %2u  %s", message.data[4], characters.c_str());
    }
    case VELTO_NMT_RBQ:
    case VELTO_NMT_RBA: return head + name + id + TraceFormat("  %08lX", Value32(message, 4));
    case VELTO_NMT_DLD:
    case VELTO_NMT_ULD: return head + name + BibopText(message);
    case 11:
    case 12: return head + "Unknown NMT message !!! ";
    default: return head + name + id;
    }
}
} // namespace

std::string VeltoMessageText(const VeltoMessage& message)
{
    const uint32_t channel = VeltoMsgChannel(message);
    if (channel == VELTO_CH_NMT)
        return NmtText(message);
    const std::string node = std::string(ChannelName(channel)) + "  " + NodeColumn(VeltoMsgNode(message)) + " ";
    if (!VeltoMsgIsDirected(message))
        return node + " *  S_TO_ALL    " + Payload(message, 0, 7);
    const std::string destination = NodeColumn(VeltoMsgDestination(message)) + "  ";
    switch (VeltoMsgType(message))
    {
    case VELTO_S_TO_ONE: return node + destination + "S_TO_ONE      " + Payload(message, 1, 7);
    case VELTO_B_SEG_ONE: return node + destination + "B_SEG_ONE     " + Payload(message, 1, 7);
    case VELTO_B_END_ONE: return node + destination + "B_END_ONE     " + Payload(message, 1, 7);
    case VELTO_B_SEG_ALL: return node + " *  B_SEG_ALL     " + Payload(message, 1, 7);
    case VELTO_B_END_ALL: return node + " *  B_END_ALL     " + Payload(message, 1, 7);
    case VELTO_B_START_ALL:
        return node + " *  B_START_ALL " + TraceFormat("%05u ", VeltoMsgLength16(message)) + Payload(message, 3, 7);
    case VELTO_B_START_ONE:
        return node + destination + "B_START_ONE " + TraceFormat("%05u ", VeltoMsgLength16(message)) +
               Payload(message, 3, 7);
    case VELTO_F_START_ONE:
        return node + destination + "F_START_ONE " + TraceFormat("%03u", VeltoMsgByte1(message)) + " " +
               Payload(message, 2, 7);
    case VELTO_N_START_ONE:
        return node + destination + "N_START_ONE " + TraceFormat("%03u", VeltoMsgByte1(message)) + " " +
               Payload(message, 2, 7);
    case VELTO_S_ACK: return node + destination + "S_ACK      ";
    case VELTO_B_ACCEPT: return node + destination + "B_ACCEPT   ";
    case VELTO_B_ACK: return node + destination + "B_ACK      ";
    case VELTO_B_ERROR: return node + destination + "B_ERROR     " + ErrorName(VeltoMsgByte1(message));
    default: return node + destination + "Unknown Msg Type !!! ";
    }
}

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

char Printable(uint8_t byte)
{
    return byte < 32 || byte == 127 ? '.' : static_cast<char>(byte);
}

std::string NodeColumn(uint32_t node)
{
    return node < 32 ? TraceFormat("%2u", node) : std::string(" *");
}

// The columns of one line; a column a message does not have stays empty and keeps its separators.
struct Columns
{
    std::string node = " *";
    std::string destination = " *";
    std::string kind;
    std::string length;
    std::string hex;
    std::string text;

    // The payload bytes from..to (inclusive) in hex and as characters.
    void Payload(const VeltoMessage& message, int from, int to)
    {
        for (int i = from; i <= to; ++i)
        {
            const uint8_t byte = message.data[i];
            hex += TraceFormat("%02X ", byte);
            text += Printable(byte);
        }
    }
    std::string Join(const char* channel) const
    {
        return std::string(channel) + "  " + node + " " + destination + "  " + kind + " " + length + " " + hex + " " +
               text;
    }
};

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

const char* BibopCommand(const VeltoMessage& message)
{
    static const char* const COMMANDS[] = {"REV", "ADR", "SIZE", "FLAGS", "BEGIN",
                                           "SEG", "END", "DUMP", "RESTART", "JUMP"};
    return message.data[0] > 159 ? "unknown cmd!" : COMMANDS[message.data[0] >> 4];
}

// Channel 0: the code's name and the message's fields; an alive message shows its node.
Columns NmtColumns(const VeltoMessage& message)
{
    Columns columns;
    const std::string id = TraceFormat("%08lX", Value32(message, 0));
    if (VeltoMsgIsDirected(message))
    {
        columns.node = NodeColumn(VeltoMsgNode(message));
        columns.kind = "AM";
        columns.hex = id + TraceFormat("  %04X  %2u  %02X", Attributes(message), message.data[5], message.data[7]);
        return columns;
    }
    static const char* const NAMES[16] = {"RES", "NNR", "NNA", "NNW", "LFW", "ISQ", "ISA", "RBQ",
                                          "RBA", "NSQ", "NSA", "",    "",    "DLD", "ULD", "CTL"};
    const uint32_t code = VeltoMsgNode(message) & 0x0F;
    columns.kind = NAMES[code];
    columns.hex = id;
    switch (code)
    {
    case VELTO_NMT_NNR: columns.hex += TraceFormat("  %04X", Attributes(message)); break;
    case VELTO_NMT_NNA:
    case VELTO_NMT_NNW:
    case VELTO_NMT_LFW: columns.hex += TraceFormat("  %04X  %2u", Attributes(message), message.data[5]); break;
    case VELTO_NMT_ISQ:
    case VELTO_NMT_NSQ:
    case VELTO_NMT_NSA: columns.hex += TraceFormat("  %2u", message.data[4]); break;
    case VELTO_NMT_ISA:
    {
        // The characters come from a peer: control characters are shown as in the text column, so
        // that a line stays one line.
        std::string characters;
        for (int i = 5; i < 8 && message.data[i] != 0; ++i)
            characters += Printable(message.data[i]);
        columns.hex += TraceFormat("  %2u  %s", message.data[4], characters.c_str());
        break;
    }
    case VELTO_NMT_RBQ:
    case VELTO_NMT_RBA: columns.hex += TraceFormat("  %08lX", Value32(message, 4)); break;
    case VELTO_NMT_DLD:
    case VELTO_NMT_ULD: columns.hex += TraceFormat("  %s %02X", BibopCommand(message), message.data[0]); break;
    case 11:
    case 12:
        columns.kind = "Unknown NMT message !!! ";
        columns.hex.clear();
        break;
    default: break;
    }
    return columns;
}

Columns TransferColumns(const VeltoMessage& message)
{
    Columns columns;
    columns.node = NodeColumn(VeltoMsgNode(message));
    columns.destination = NodeColumn(VeltoMsgDestination(message));
    if (!VeltoMsgIsDirected(message))
    {
        columns.kind = "S_TO_ALL";
        columns.Payload(message, 0, 7);
        return columns;
    }
    switch (VeltoMsgType(message))
    {
    case VELTO_S_TO_ONE: columns.kind = "S_TO_ONE   "; columns.Payload(message, 1, 7); break;
    case VELTO_B_SEG_ONE: columns.kind = "B_SEG_ONE  "; columns.Payload(message, 1, 7); break;
    case VELTO_B_END_ONE: columns.kind = "B_END_ONE  "; columns.Payload(message, 1, 7); break;
    case VELTO_B_SEG_ALL: columns.kind = "B_SEG_ALL  "; columns.Payload(message, 1, 7); break;
    case VELTO_B_END_ALL: columns.kind = "B_END_ALL  "; columns.Payload(message, 1, 7); break;
    case VELTO_B_START_ALL:
    case VELTO_B_START_ONE:
        columns.kind = VeltoMsgType(message) == VELTO_B_START_ALL ? "B_START_ALL" : "B_START_ONE";
        columns.length = TraceFormat("%05u ", VeltoMsgLength16(message));
        columns.Payload(message, 3, 7);
        break;
    case VELTO_F_START_ONE:
    case VELTO_N_START_ONE:
        columns.kind = VeltoMsgType(message) == VELTO_F_START_ONE ? "F_START_ONE" : "N_START_ONE";
        columns.length = TraceFormat("%03u", VeltoMsgByte1(message));
        columns.Payload(message, 2, 7);
        break;
    case VELTO_S_ACK: columns.kind = "S_ACK      "; break;
    case VELTO_B_ACCEPT: columns.kind = "B_ACCEPT   "; break;
    case VELTO_B_ACK: columns.kind = "B_ACK      "; break;
    case VELTO_B_ERROR:
        columns.kind = "B_ERROR    ";
        columns.hex = ErrorName(VeltoMsgByte1(message));
        break;
    default: columns.kind = "Unknown Msg Type !!! "; break;
    }
    return columns;
}
} // namespace

std::string VeltoMessageText(const VeltoMessage& message)
{
    const uint32_t channel = VeltoMsgChannel(message);
    if (channel == VELTO_CH_NMT)
        return NmtColumns(message).Join(CHANNEL_NAMES[0]);
    return TransferColumns(message).Join(ChannelName(channel));
}

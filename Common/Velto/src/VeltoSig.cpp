#include "VeltoSig.h"

#include <algorithm>
#include <cstring>

#include "Assertion.h"
#include "SignalType.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(VeltoSig, SigBase, SignalType::KIND_SIGNAL, "VeltoSig")

namespace
{
// Payload bytes of the start message of a block (data bytes 3-7) and of a short block (bytes 2-7).
constexpr uint32_t BLOCK_START_BYTES = 5;
constexpr uint32_t SHORT_START_BYTES = 6;
constexpr uint32_t SEGMENT_BYTES = 7;
} // namespace

VeltoSig::VeltoSig()
    : channel(0), node(VELTO_NO_NODE), destination(VELTO_NO_DESTINATION), length(0), kind(0), state(STATE_READY),
      error(0), count(0)
{
}

VeltoSig::~VeltoSig() = default;

const char* VeltoSig::ChannelName(uint32_t channel)
{
    static const char* const NAMES[16] = {"NMT",  "SYC",  "HTS",  "CMC",  "ANA",  "STH",  "0x06", "IDN",
                                          "REM",  "TVK",  "0x0a", "0x0b", "0x0c", "0x0d", "0x0e", "0x0f"};
    return NAMES[channel & 0x0F];
}

std::string VeltoSig::ToString() const
{
    if (destination == VELTO_NO_DESTINATION)
        return TraceFormat("%s  %2u  *  %5u", ChannelName(channel), node, static_cast<unsigned>(length));
    return TraceFormat("%s  %2u %2u  %5u", ChannelName(channel), node, destination, static_cast<unsigned>(length));
}

void VeltoSig::SetUpInbound(const VeltoMessage& first)
{
    channel = VeltoMsgChannel(first);
    node = VeltoMsgNode(first);
    if (!VeltoMsgIsDirected(first))
    {
        destination = VELTO_NO_DESTINATION;
        kind = KIND_SINGLE_ALL;
        length = 8;
        return;
    }
    switch (VeltoMsgType(first))
    {
    case VELTO_S_TO_ONE:
        destination = VeltoMsgDestination(first);
        kind = KIND_SINGLE_ONE;
        length = 7;
        break;
    case VELTO_B_START_ALL:
        destination = VELTO_NO_DESTINATION;
        kind = KIND_BLOCK_ALL;
        length = static_cast<uint16_t>(VeltoMsgLength16(first));
        break;
    case VELTO_B_START_ONE:
        destination = VeltoMsgDestination(first);
        kind = KIND_BLOCK_ONE;
        length = static_cast<uint16_t>(VeltoMsgLength16(first));
        break;
    case VELTO_F_START_ONE:
        destination = VeltoMsgDestination(first);
        kind = KIND_ACKED_BLOCK;
        length = VeltoMsgByte1(first);
        break;
    case VELTO_N_START_ONE:
        destination = VeltoMsgDestination(first);
        kind = KIND_UNACKED_BLOCK;
        length = VeltoMsgByte1(first);
        break;
    default:
        break;
    }
}

bool VeltoSig::SetUpOutbound()
{
    if (node == VELTO_NO_NODE)
    {
        SetError(VELTO_ERR_NO_NODE_NUMBER);
        return false;
    }
    bool directed = true;
    if (destination == VELTO_NO_DESTINATION)
    {
        directed = length > 8;
        kind = directed ? KIND_BLOCK_ALL : KIND_SINGLE_ALL;
    }
    else if (destination == node && length <= MAX_SHORT_LENGTH)
        kind = channel == VELTO_CH_HTS ? KIND_ACKED_BLOCK : KIND_UNACKED_BLOCK;
    else
        // A transfer to the own (shared) node number longer than its 8-bit length field goes as a block
        // to one node, whose length field has 16 bits, so that nothing is cut.
        kind = length <= SEGMENT_BYTES ? KIND_SINGLE_ONE : KIND_BLOCK_ONE;
    VeltoMsgBuild(message, channel, directed, node, destination);
    return true;
}

uint8_t VeltoSig::GetOutboundData(uint8_t*, uint32_t)
{
    return 0;
}

uint8_t VeltoSig::PutInboundData(const uint8_t*, uint32_t)
{
    return 0;
}

VeltoSig* VeltoSig::Duplicate() const
{
    return nullptr;
}

void VeltoSig::SetError(uint32_t code)
{
    error = code;
    state = STATE_COMPLETE;
}

void VeltoSig::CopyTransferFields(const VeltoSig& other)
{
    channel = other.channel;
    node = other.node;
    destination = other.destination;
    length = other.length;
}

uint8_t VeltoSig::CopyOut(uint32_t first, uint32_t n, bool advance)
{
    std::memset(message.data + first, 0, sizeof(message.data) - first);
    n = std::min(n, static_cast<uint32_t>(sizeof(message.data) - first));
    const uint8_t copied = GetOutboundData(message.data + first, n);
    if (advance)
        count = static_cast<uint16_t>(count + copied);
    return copied;
}

uint8_t VeltoSig::TakeIn(const VeltoMessage& received, uint32_t first, uint32_t n)
{
    // Never more than the transfer still expects, so that no receiver writes past the announced length.
    n = std::min({n, Rest(), static_cast<uint32_t>(sizeof(received.data) - first)});
    const uint8_t taken = n == 0 ? 0 : PutInboundData(received.data + first, n);
    count = static_cast<uint16_t>(count + taken);
    return taken;
}

void VeltoSig::RequireState(uint32_t required, const char* text) const
{
    if (state != required)
        PANIC(text);
}

const VeltoMessage* VeltoSig::GetMessage()
{
    const uint32_t rest = Rest();
    switch (kind)
    {
    case KIND_SINGLE_ALL:
        RequireState(STATE_READY, "GetMessage: transfer not ready");
        CopyOut(0, std::min<uint32_t>(length & 0xFF, 8), true);
        state = STATE_COMPLETE;
        return &message;
    case KIND_SINGLE_ONE:
        if (state != STATE_READY)
            return nullptr;
        CopyOut(1, length, false);
        VeltoMsgSetHeader(message, VELTO_S_TO_ONE, destination);
        state = STATE_WAIT_S_ACK;
        return &message;
    case KIND_BLOCK_ALL:
    case KIND_BLOCK_ONE:
    {
        const bool toOne = kind == KIND_BLOCK_ONE;
        if (state == STATE_READY)
        {
            CopyOut(3, BLOCK_START_BYTES, true);
            VeltoMsgSetHeader(message, toOne ? VELTO_B_START_ONE : VELTO_B_START_ALL, destination);
            VeltoMsgSetLength16(message, length);
            state = toOne ? STATE_WAIT_ACCEPT : STATE_RUNNING;
            return &message;
        }
        if (state != STATE_RUNNING)
            return nullptr;
        if (rest > SEGMENT_BYTES)
        {
            CopyOut(1, SEGMENT_BYTES, true);
            VeltoMsgSetHeader(message, toOne ? VELTO_B_SEG_ONE : VELTO_B_SEG_ALL, destination);
            return &message;
        }
        CopyOut(1, rest, true);
        VeltoMsgSetHeader(message, toOne ? VELTO_B_END_ONE : VELTO_B_END_ALL, destination);
        state = toOne ? STATE_WAIT_B_ACK : STATE_COMPLETE;
        return &message;
    }
    case KIND_ACKED_BLOCK:
    case KIND_UNACKED_BLOCK:
    {
        const bool acked = kind == KIND_ACKED_BLOCK;
        if (state == STATE_READY)
        {
            const bool more = length > SHORT_START_BYTES;
            CopyOut(2, more ? SHORT_START_BYTES : length, true);
            VeltoMsgSetHeader(message, acked ? VELTO_F_START_ONE : VELTO_N_START_ONE, destination);
            VeltoMsgSetByte1(message, length);
            if (acked)
                state = more ? STATE_ACKED_MORE : STATE_ACKED_LAST;
            else
                state = more ? STATE_RUNNING : STATE_COMPLETE;
            return &message;
        }
        if (state != (acked ? STATE_ACKED_NEXT : STATE_RUNNING))
            return nullptr;
        const bool more = rest > SEGMENT_BYTES;
        CopyOut(1, more ? SEGMENT_BYTES : rest, true);
        VeltoMsgSetHeader(message, VELTO_B_SEG_ONE, destination);
        if (acked)
            state = more ? STATE_ACKED_MORE : STATE_ACKED_LAST;
        else
            state = more ? STATE_RUNNING : STATE_COMPLETE;
        return &message;
    }
    default:
        return nullptr;
    }
}

const VeltoMessage* VeltoSig::Answer(uint32_t type, uint32_t value)
{
    std::memset(message.data, 0, sizeof(message.data));
    VeltoMsgBuild(message, channel, true, destination, node);
    VeltoMsgSetHeader(message, type, node);
    VeltoMsgSetByte1(message, value);
    return &message;
}

const VeltoMessage* VeltoSig::PutBlockStart(const VeltoMessage& received, bool toOne)
{
    RequireState(STATE_READY, "PutMessage: transfer not ready");
    if (length < BLOCK_START_BYTES)
    {
        // The start carries five payload bytes: a block announced shorter than that cannot be right.
        SetError(VELTO_ERR_TOO_LITTLE_DATA);
        return toOne ? Answer(VELTO_B_ERROR, VELTO_ERR_TOO_LITTLE_DATA) : nullptr;
    }
    TakeIn(received, 3, BLOCK_START_BYTES);
    state = STATE_RUNNING;
    return toOne ? Answer(VELTO_B_ACCEPT, 0) : nullptr;
}

const VeltoMessage* VeltoSig::PutMessage(const VeltoMessage& received)
{
    if (kind == KIND_SINGLE_ALL)
    {
        RequireState(STATE_READY, "PutMessage: transfer not ready");
        TakeIn(received, 0, 8);
        state = STATE_COMPLETE;
        return nullptr;
    }
    const uint32_t rest = Rest();
    switch (VeltoMsgType(received))
    {
    case VELTO_S_TO_ONE:
        RequireState(STATE_READY, "PutMessage: transfer not ready");
        TakeIn(received, 1, SEGMENT_BYTES);
        state = STATE_COMPLETE;
        return Answer(VELTO_S_ACK, 0);
    case VELTO_B_START_ALL:
        return PutBlockStart(received, false);
    case VELTO_B_START_ONE:
        return PutBlockStart(received, true);
    case VELTO_B_SEG_ALL:
        RequireState(STATE_RUNNING, "PutMessage: transfer not running");
        if (rest > SEGMENT_BYTES)
            TakeIn(received, 1, SEGMENT_BYTES);
        else
            SetError(VELTO_ERR_TOO_MUCH_DATA);
        return nullptr;
    case VELTO_B_END_ALL:
        RequireState(STATE_RUNNING, "PutMessage: transfer not running");
        if (rest <= SEGMENT_BYTES)
            TakeIn(received, 1, rest);
        else
            error = VELTO_ERR_TOO_LITTLE_DATA;
        state = STATE_COMPLETE;
        return nullptr;
    case VELTO_B_SEG_ONE:
        RequireState(STATE_RUNNING, "PutMessage: transfer not running");
        if (kind == KIND_ACKED_BLOCK)
        {
            TakeIn(received, 1, SEGMENT_BYTES);
            if (rest <= SEGMENT_BYTES)
                state = STATE_COMPLETE;
            return Answer(VELTO_S_ACK, 0);
        }
        if (kind == KIND_UNACKED_BLOCK)
        {
            TakeIn(received, 1, SEGMENT_BYTES);
            if (rest <= SEGMENT_BYTES)
                state = STATE_COMPLETE;
            return nullptr;
        }
        if (rest <= SEGMENT_BYTES)
        {
            SetError(VELTO_ERR_TOO_MUCH_DATA);
            return Answer(VELTO_B_ERROR, VELTO_ERR_TOO_MUCH_DATA);
        }
        TakeIn(received, 1, SEGMENT_BYTES);
        return nullptr;
    case VELTO_B_END_ONE:
        RequireState(STATE_RUNNING, "PutMessage: transfer not running");
        if (rest <= SEGMENT_BYTES)
        {
            TakeIn(received, 1, rest);
            state = STATE_COMPLETE;
            return Answer(VELTO_B_ACK, 0);
        }
        SetError(VELTO_ERR_TOO_LITTLE_DATA);
        return Answer(VELTO_B_ERROR, VELTO_ERR_TOO_LITTLE_DATA);
    case VELTO_F_START_ONE:
    case VELTO_N_START_ONE:
    {
        RequireState(STATE_READY, "PutMessage: transfer not ready");
        const bool more = length > SHORT_START_BYTES;
        TakeIn(received, 2, more ? SHORT_START_BYTES : length);
        state = more ? STATE_RUNNING : STATE_COMPLETE;
        return VeltoMsgType(received) == VELTO_F_START_ONE ? Answer(VELTO_S_ACK, 0) : nullptr;
    }
    default:
        return nullptr;
    }
}

void VeltoSig::HandleAnswer(uint32_t type, uint32_t value)
{
    switch (type)
    {
    case VELTO_S_ACK:
        if (state == STATE_WAIT_S_ACK || state == STATE_ACKED_LAST)
            state = STATE_COMPLETE;
        else if (state == STATE_ACKED_MORE)
            state = STATE_ACKED_NEXT;
        break;
    case VELTO_B_ACCEPT:
        if (state == STATE_WAIT_ACCEPT)
            state = STATE_RUNNING;
        break;
    case VELTO_B_ACK:
        if (state == STATE_WAIT_B_ACK)
            state = STATE_COMPLETE;
        break;
    case VELTO_B_ERROR:
        if (state != STATE_READY)
            SetError(value);
        break;
    default:
        break;
    }
}

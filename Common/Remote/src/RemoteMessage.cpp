/*
 * Builds outgoing messages as byte vectors and reads words and names back out of raw message
 * bytes. Each message starts with its 16-bit kind, and 16-bit values go high byte first, a rule
 * that put and word must both keep. The builders append the fields in wire order, while
 * fixedLength tells how long the fixed part of a kind is. Neither word nor name checks a length,
 * so the caller must know that enough bytes are there.
 */
#include "RemoteMessage.h"

#include "RemoteMessageKind.h"

#include <algorithm>

namespace
{
void put(RemoteMessage::Bytes& bytes, uint16_t value)
{
    // The high byte goes first whatever the byte order of the processor: 0x1234 is stored as 0x12,
    // 0x34.
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}
}  // namespace

RemoteMessage::Bytes RemoteMessage::named(uint16_t rmid, uint16_t word, const std::string& name)
{
    Bytes bytes;
    put(bytes, rmid);
    put(bytes, word);
    // Cutting the name one short of the field leaves at least one zero byte after it once resize
    // has filled the rest.
    const size_t length = std::min(name.size(), NAME_FIELD - 1);
    bytes.insert(bytes.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length));
    bytes.resize(NAME_OFFSET + NAME_FIELD, 0);
    return bytes;
}

RemoteMessage::Bytes RemoteMessage::socketControl(uint16_t rmid, uint16_t rsid, uint16_t value)
{
    Bytes bytes;
    put(bytes, rmid);
    put(bytes, rsid);
    put(bytes, value);
    return bytes;
}

RemoteMessage::Bytes RemoteMessage::socketPayload(uint16_t rmid, uint16_t rsid, const Bytes& payload)
{
    // The payload's byte count takes the place of the control value.
    Bytes bytes = socketControl(rmid, rsid, static_cast<uint16_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

RemoteMessage::Bytes RemoteMessage::broadcast(uint16_t rmid, uint8_t id, const Bytes& payload)
{
    Bytes bytes;
    put(bytes, rmid);
    bytes.push_back(id);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

RemoteMessage::Bytes RemoteMessage::headerOnly(uint16_t rmid)
{
    Bytes bytes;
    put(bytes, rmid);
    return bytes;
}

RemoteMessage::Bytes RemoteMessage::unknownKind(const uint8_t* message, size_t length)
{
    Bytes bytes = headerOnly(UNKNOWN_RMID);
    bytes.insert(bytes.end(), message, message + length);
    return bytes;
}

size_t RemoteMessage::fixedLength(uint16_t rmid)
{
    switch (rmid)
    {
    case CONNECT_REQUEST:
    case SERVICE_REQUEST:
    case SERVICE_RESPONSE:
    case SERVICE_PUSH:
        return NAME_OFFSET + NAME_FIELD;
    case WRAPPER_COMMAND:
    case WRAPPER_EVENT:
    case WRAPPER_PARTNER:
    case REMOTE_SIGNAL:
    case CONNECT_RESPONSE:
    case DISCONNECT:
        return SOCKET_HEADER;
    case BROADCAST:
        return BROADCAST_HEADER + 1;
    case UNKNOWN_RMID:
        // Its own kind and the kind of the message it returns.
        return 4;
    default:
        return 2;
    }
}

uint16_t RemoteMessage::word(const uint8_t* message, size_t offset)
{
    return static_cast<uint16_t>((message[offset] << 8) | message[offset + 1]);
}

std::string RemoteMessage::name(const uint8_t* message)
{
    const char* field = reinterpret_cast<const char*>(message + NAME_OFFSET);
    // A name that fills the whole field has no zero byte, so the search ends at the field's end.
    return std::string(field, std::find(field, field + NAME_FIELD, '\0'));
}

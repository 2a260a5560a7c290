#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The remote messages that the brokers of two bus nodes exchange on channel 8: big-endian words, a
// kind (rmid) first. One codec builds and reads every kind; readers never look past the buffer. Any
// thread may call it.
namespace RemoteMessage
{
// The kinds besides those that carry signals (RemoteMessageKind.h).
constexpr uint16_t CONNECT_REQUEST = 3;
constexpr uint16_t CONNECT_RESPONSE = 4;
constexpr uint16_t DISCONNECT = 5;
constexpr uint16_t UNKNOWN_RMID = 6;
constexpr uint16_t SERVICE_REQUEST = 7;
constexpr uint16_t SERVICE_RESPONSE = 8;
constexpr uint16_t IDN = 9;
constexpr uint16_t SERVICE_AVAILABLE = 11;
constexpr uint16_t SERVICE_PUSH = 12;

// The bus channel of remote messages.
constexpr uint32_t CHANNEL = 8;
// The destination of a message to every node.
constexpr uint32_t EVERY_NODE = 128;
// The service-name field: at offset 4, 16 bytes, at most 15 characters and a NUL.
constexpr size_t NAME_OFFSET = 4;
constexpr size_t NAME_FIELD = 16;
// Bytes before a socket message's payload: rmid, rsid, length.
constexpr size_t SOCKET_HEADER = 6;
// Bytes before a broadcast's payload: rmid, BMId.
constexpr size_t BROADCAST_HEADER = 3;
// The largest payload of a rmid-255 message: the length word and the bus length both have 16 bits.
constexpr size_t MAX_SIGNAL_PAYLOAD = 65535 - SOCKET_HEADER;

using Bytes = std::vector<uint8_t>;

// rmid 7, 8, 12 (word: existing) and 3 (word: rsid), the name cut to 15 characters.
Bytes named(uint16_t rmid, uint16_t word, const std::string& name);
// rmid 4 and 5: rsid and the result or reason.
Bytes socketControl(uint16_t rmid, uint16_t rsid, uint16_t value);
// rmid 1, 2, 10 and 255: rsid, the payload's length, the payload.
Bytes socketPayload(uint16_t rmid, uint16_t rsid, const Bytes& payload);
// rmid 13: the broadcast id and the payload.
Bytes broadcast(uint16_t rmid, uint8_t id, const Bytes& payload);
// rmid 11, and any kind without fields.
Bytes headerOnly(uint16_t rmid);
// rmid 6: the message that could not be handled, whole.
Bytes unknownKind(const uint8_t* message, size_t length);

// The least length of a message of the kind (its fixed part).
size_t fixedLength(uint16_t rmid);
// The word at offset; the caller has checked the length.
uint16_t word(const uint8_t* message, size_t offset);
// The name of the service-name field, up to its first NUL within its 16 bytes.
std::string name(const uint8_t* message);
}  // namespace RemoteMessage

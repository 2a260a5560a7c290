#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class RFTagJobSig;

// The RF tag message between the proxy and a slave board (group 9 of the CAN-slave application messages;
// the command byte is the job code), numbers big-endian. The long form: bytes 0-7 the name (zero-filled),
// 8 zero, 10-13 block, 14-17 id, 18 antenna, 19 protocol index, 20 flags (bit 0 option, 1 new id,
// 2 verify, 3 present), 21 gain, 22 phase, 23 address, 24-25 length, 26 result (reply: 1 success, 0
// failure), then the data area of up to 96 bytes. The short form of POLL: bytes 0-3 id, 4 antenna, 5
// protocol index, 6 status (bit 3 present), 7 result.
namespace RFTagMessage
{
constexpr uint8_t GROUP = 9;
constexpr size_t LONG_LENGTH = 27;
constexpr size_t WRITE_LENGTH = 43;
constexpr size_t DATA_LENGTH = 123;
constexpr size_t DATA_BYTES = 96;
constexpr size_t WRITE_BYTES = 16;
constexpr size_t NAME_BYTES = 8;
constexpr size_t SHORT_LENGTH = 8;
constexpr size_t RESULT_OFFSET = 26;
constexpr size_t LENGTH_OFFSET = 24;
constexpr size_t ID_OFFSET = 14;
constexpr uint8_t FLAG_OPTION = 1;
constexpr uint8_t FLAG_NEW_ID = 2;
constexpr uint8_t FLAG_VERIFY = 4;
constexpr uint8_t FLAG_PRESENT = 8;

// The long form of the job's fields with the length field length and the first count bytes of data in
// a data area of areaBytes bytes (zeros after them), DATA_BYTES at most.
std::vector<uint8_t> EncodeLong(const RFTagJobSig& job, uint16_t length, const uint8_t* data = nullptr,
                                size_t count = 0, size_t areaBytes = 0);
// The short form of the job's POLL.
std::vector<uint8_t> EncodePoll(const RFTagJobSig& job);

// The fields a slave reads of a long message.
struct Request
{
    std::string name;
    int32_t block = 0;
    uint8_t protocolIndex = 0;
    uint8_t address = 0;
    uint16_t length = 0;
};
// False for fewer than 27 bytes.
bool Decode(const uint8_t* bytes, size_t count, Request& request);
}  // namespace RFTagMessage

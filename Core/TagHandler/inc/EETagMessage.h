#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The EEPROM tag message between the proxy and a slave board (group 10 of the CAN-slave application
// messages; the command byte is the job): 23 bytes without, 55 bytes with the 32-byte data area,
// numbers big-endian. A reply repeats bytes 0 to 21 of its request and sets the result byte (1 success,
// 0 failure).
struct EETagMessage
{
    static constexpr uint8_t GROUP = 10;
    static constexpr size_t SHORT_LENGTH = 23;
    static constexpr size_t LONG_LENGTH = 55;
    static constexpr size_t DATA_BYTES = 32;
    static constexpr size_t NAME_BYTES = 8;
    static constexpr size_t ECHO_BYTES = 22;
    static constexpr size_t RESULT_OFFSET = 22;
    static constexpr uint8_t RESULT_SUCCESS = 1;
    static constexpr uint8_t RESULT_FAILURE = 0;

    std::string name;
    uint8_t type = 0;
    uint32_t block = 0;
    uint32_t channel = 0;
    uint16_t address = 0;
    uint16_t length = 0;
    uint8_t result = RESULT_FAILURE;
    std::array<uint8_t, DATA_BYTES> data{};

    // The init data an ACT request names in its data area: their length and the reference under which
    // the slave side finds them (EETagInitDataTable).
    void SetInitData(uint32_t size, uint32_t reference);
    uint32_t InitDataSize() const;
    uint32_t InitDataReference() const;

    // The message's bytes, the data area included when withData.
    std::vector<uint8_t> Encode(bool withData) const;
    // The fields of bytes (the name up to its first zero byte); false for fewer than 23 bytes.
    static bool Decode(const uint8_t* bytes, size_t count, EETagMessage& message);
    // The reply to a request of count bytes: its first 22 bytes (zeros where it has none), the result
    // and, when data is given, the 32-byte data area.
    static std::vector<uint8_t> Reply(const uint8_t* request, size_t count, uint8_t result, const uint8_t* data);
    // Whether reply repeats the first 22 bytes of request.
    static bool Answers(const std::vector<uint8_t>& reply, const std::vector<uint8_t>& request);
};

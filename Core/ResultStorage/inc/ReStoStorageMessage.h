#pragma once

#include <cstdint>
#include <initializer_list>

class SigPlain;

// The messages between the result storage and its storage process: plain signals of 32-bit words,
// little-endian, numbered from 0 (word 0 is the message number). A read or write request is 48 bytes
// and comes back as its own reply with words 0 and 1 changed; the examine request is 8 bytes and is
// answered with a new message of 148 bytes. Any thread may call these functions on a message it holds.
namespace ReStoStorageMessage
{
inline constexpr uint32_t READ_REQUEST = 30214;
inline constexpr uint32_t READ_DONE = 30215;
inline constexpr uint32_t WRITE_REQUEST = 30216;
inline constexpr uint32_t WRITE_DONE = 30217;
inline constexpr uint32_t EXAMINE_REQUEST = 30218;
inline constexpr uint32_t EXAMINE_REPLY = 30219;

inline constexpr uint16_t TRANSFER_SIZE = 48;
inline constexpr uint16_t EXAMINE_REQUEST_SIZE = 8;
inline constexpr uint16_t EXAMINE_REPLY_SIZE = 148;

// Word numbers.
inline constexpr unsigned WORD_NUMBER = 0;
inline constexpr unsigned WORD_STATUS = 1;
// A transfer's unit (must be 0); the examine request's unit is its word 1.
inline constexpr unsigned WORD_UNIT = 2;
inline constexpr unsigned WORD_OPERATIONS = 3;  // block operations of a transfer, must be 1
inline constexpr unsigned WORD_BLOCKS = 3;      // blocks of the medium, in the examine reply
inline constexpr unsigned WORD_START_BLOCK = 4;
inline constexpr unsigned WORD_BLOCK_COUNT = 5;
inline constexpr unsigned WORD_BUFFER = 7;      // the handle of the requester's buffer

inline constexpr uint32_t STATUS_DONE = 0;
// A request that the storage process refused: nothing was transferred.
inline constexpr uint32_t STATUS_REFUSED = 1;

// A new message of size bytes whose first words are the given ones, the rest 0; null when they do not
// fit.
SigPlain* New(uint16_t size, std::initializer_list<uint32_t> words);
// Word index of the message; false when the message does not reach that far.
bool GetWord(const SigPlain& message, unsigned index, uint32_t& value);
bool SetWord(SigPlain& message, unsigned index, uint32_t value);
}  // namespace ReStoStorageMessage

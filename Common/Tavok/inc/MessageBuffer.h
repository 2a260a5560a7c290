#pragma once

#include <cstdint>
#include <string>

// The command handler's one control-message buffer: it reads the request in hand and builds the reply
// in its place. Words are big-endian, strings end with a zero byte. A read or write that does not fit
// changes nothing and clears the ok flag, which stays cleared until the buffer is attached again, so a
// request is parsed with one chain of reads and tested once.
//
// The buffer does not own its array: a received array belongs to whoever took it out of its signal, a
// built one is handed to the signal that carries the reply. Every built message has two bytes more
// than its fields, for the controller id that travels with it between nodes.
//
// Threads: used by the command handler's process only.
class MessageBuffer
{
public:
    static constexpr uint16_t TRAILER_SIZE = 2;

    // Reads or writes the given message from its first byte.
    void attach(uint8_t* array, uint16_t messageSize);
    // A new zeroed array of n bytes, attached.
    void begin(uint16_t n);

    // Each answers the ok flag.
    bool readU8(uint8_t& value);
    bool readU16(uint16_t& value);
    // The characters up to the next zero byte, which is passed.
    bool readString(std::string& value);
    bool writeU8(uint8_t value);
    bool writeU16(uint16_t value);
    bool writeString(const std::string& value);
    // Copies what fits; ok is cleared when not all of it does.
    bool writeBytes(const uint8_t* bytes, uint16_t n);

    // Bytes from the position to the end of the fields.
    uint16_t remaining() const { return static_cast<uint16_t>(fieldsEnd - position); }
    // The word in the last two bytes; the position stays.
    bool readTrailer(uint16_t& value);
    bool writeTrailer(uint16_t value);
    // The last two bytes of a request in forward form carry its controller id, not fields: the reads
    // stop before them, while the shared replies still copy the whole message.
    bool excludeTrailer();

    // ERROR with the error code and a copy of the message in hand. A request in forward form keeps its
    // own trailer as the trailer of the ERROR; any other gets two trailer bytes added.
    void buildError(uint16_t errorCode, bool forwardForm);
    // The message in hand repeated, with two trailer bytes added.
    void buildEcho();
    // The message in hand in forward form: the controller id appended as its trailer.
    void appendTrailer(uint16_t controllerId);

    uint8_t* data() const { return start; }
    uint16_t size() const { return messageSize; }
    bool isOk() const { return ok; }

private:
    // Starts a new message, extra bytes longer than the one in hand, whose bytes from headSize on are a
    // copy of the message in hand.
    void beginCopy(uint16_t headSize, uint16_t extra);
    bool fits(uint16_t n);

    uint8_t* start = nullptr;
    uint16_t position = 0;
    uint16_t messageSize = 0;
    uint16_t fieldsEnd = 0;
    bool ok = true;
};

#pragma once

#include <cstdint>
#include <string>

class FixedPoint;
class SigBase;

// The flat big-endian byte form of signals and of a few value types. One operation, SerializeData,
// runs in one of three passes over the object's fields, each field through one of the codecs below:
//   size pass:  adds the object's byte count to remaining (cursor unused);
//   read pass:  loads the fields from the cursor; remaining is the number of bytes left in the stream;
//   write pass: stores the fields at the cursor; remaining is the room left in the buffer.
// Read and write passes advance the cursor and count the bytes off remaining. A read or write that does
// not fit in remaining (or a signal field whose class cannot be made) fails the pass: the cursor becomes
// null and remaining 0, and every later codec of the pass does nothing. Callers test the cursor with
// SerializeBase::failed after the pass; SignalCodec does this for whole signals. A pass runs on one
// thread; the object passed is not touched by another thread meanwhile.
class SerializeBase {
public:
    static constexpr int32_t MODE_SIZE = 0;
    static constexpr int32_t MODE_READ = 1;
    static constexpr int32_t MODE_WRITE = 2;

    virtual void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) = 0;
    virtual ~SerializeBase();

    // True when a read or write pass has failed (its cursor was set to null).
    static bool failed(const uint8_t* cursor) { return cursor == nullptr; }

    static void serializeU8(uint8_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    static void serializeI8(int8_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    static void serializeChar(char& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    // Written as 1 or 0; any non-zero byte reads as true.
    static void serializeBool(bool& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    static void serializeU16(uint16_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    static void serializeI16(int16_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    static void serializeU32(uint32_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    static void serializeI32(int32_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    static void serializeU64(uint64_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    static void serialize64(int64_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    // The characters and one zero byte. The read pass appends to the text already in the field and
    // fails when no zero byte lies within the remaining bytes.
    static void serializeString(std::string& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    // A pair of 32-bit words (a rational number: numerator, then denominator).
    static void serializePair32(int32_t& first, uint32_t& second, int32_t mode, uint8_t*& cursor,
                                uint32_t& remaining);
    // A fixed-point field: its value field is first set to the number it stands for (style 0), then the
    // number's own 20-byte form follows; after a read the field is in style 0 with the value sent.
    // Defined with FixedPoint, in the text and value helpers.
    static void serializeFixedPoint(FixedPoint& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    // A field that refers to a signal: its class id (4 bytes), then the signal's own form. The read pass
    // makes the signal through the SignalRegistry and stores it in the field (a signal already in the
    // field is freed first);
    // a class that cannot be made fails the pass with "Cannot create signal, classID %lu is unknown!".
    // Size and write passes need a signal in the field; an empty field fails the write pass.
    static void serializeSignal(SigBase*& signal, int32_t mode, uint8_t*& cursor, uint32_t& remaining);

    // Fails the running read or write pass; the first failure's text is kept for SignalCodec. Also for
    // the value types whose read pass meets bytes that no value of theirs has.
    static void failPass(const std::string& text, uint8_t*& cursor, uint32_t& remaining);

protected:
    // True while SignalCodec reads a stream that came from outside the program (the bus): the header
    // codec then drops the words that only mean something inside the sending program.
    static bool readingFromOutside();

private:
    friend class SignalCodec;

    // Sets whether the passes of the calling thread read from outside the program; answers the
    // previous setting.
    static bool setReadingFromOutside(bool outside);
    // The text of the first failure since the last call (empty when none), cleared.
    static std::string takeFailureText();
    // A new signal of the class through the SignalRegistry; none, with the failure text, when the class
    // is unknown or has no factory.
    static SigBase* createSignal(uint32_t classId, std::string& failure);
};

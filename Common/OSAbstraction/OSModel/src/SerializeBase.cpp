/*
 * Implements the field codecs that signal classes chain in SerializeData, where the same calls
 * serve three passes: size adds up bytes, write stores them and read loads them. Cursor and
 * remaining carry the pass from field to field. A failure sets cursor to null, which turns the
 * later fields into no-ops, so a caller can check once at the end. The failure text, the origin of
 * the bytes and the nesting depth are kept per thread, so passes on different threads do not
 * disturb each other.
 */
#include "SerializeBase.h"

#include <cstdio>
#include <cstring>

#include "SigBase.h"
#include "SignalRegistry.h"
#include "SignalType.h"

namespace {

// Signal fields inside signal fields nest no deeper than this in a read pass, so that a stream of
// containers inside containers cannot exhaust the stack of the reading process.
constexpr int MAX_SIGNAL_NESTING = 32;

// The state of the read and write passes of one thread.
struct PassState {
    // True while the bytes come from another program; SigBase::SerializeData then clears the
    // fields that have meaning only inside this one.
    bool outside = false;
    // How many signal fields are being read inside one another at this moment.
    int nesting = 0;
    // Empty also after a failure that gave no text, which SignalCodec reports as a stream that is
    // too short.
    std::string failureText;
};

thread_local PassState tPass;

// Whether a read or write pass can handle byteCount more bytes; fails the pass when the bytes are not
// there. Answers false (nothing to do) for the size pass, unknown modes and failed passes.
bool fitsInPass(int32_t mode, uint8_t*& cursor, uint32_t& remaining, uint32_t byteCount)
{
    // Here remaining counts up from the caller's start value, and the cursor is not used.
    if (mode == SerializeBase::MODE_SIZE) {
        remaining += byteCount;
        return false;
    }
    if ((mode != SerializeBase::MODE_READ && mode != SerializeBase::MODE_WRITE) || cursor == nullptr) {
        return false;
    }
    // With 3 bytes left, a 4-byte field fails the pass as a whole; no partial value is loaded or
    // stored.
    if (remaining < byteCount) {
        cursor = nullptr;
        remaining = 0;
        return false;
    }
    return true;
}

void advance(uint8_t*& cursor, uint32_t& remaining, uint32_t byteCount)
{
    cursor += byteCount;
    remaining -= byteCount;
}

// Every integer codec: sizeof(Unsigned) bytes, most significant first.
template <class Unsigned>
void serializeUnsigned(Unsigned& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    constexpr uint32_t byteCount = sizeof(Unsigned);
    if (!fitsInPass(mode, cursor, remaining, byteCount)) {
        return;
    }
    if (mode == SerializeBase::MODE_READ) {
        // Bytes 0x12, 0x34 give 0x12 after the first step and 0x1234 after the second, whatever
        // the byte order of the machine.
        uint64_t loaded = 0;
        for (uint32_t i = 0; i < byteCount; ++i) {
            loaded = (loaded << 8) | cursor[i];
        }
        value = static_cast<Unsigned>(loaded);
    } else {
        const uint64_t stored = value;
        for (uint32_t i = 0; i < byteCount; ++i) {
            // For the 16-bit value 0x1234 the shifts are 8 and then 0, which stores 0x12 and then
            // 0x34.
            cursor[i] = static_cast<uint8_t>(stored >> (8 * (byteCount - 1 - i)));
        }
    }
    advance(cursor, remaining, byteCount);
}

template <class Unsigned, class Signed>
void serializeSigned(Signed& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The unsigned type of equal width keeps the bit pattern: an int16_t of -2 travels as 0xFF,
    // 0xFE and is read back as -2. Starting from the present value also means that a failed read
    // leaves it unchanged.
    Unsigned word = static_cast<Unsigned>(value);
    serializeUnsigned(word, mode, cursor, remaining);
    if (mode == SerializeBase::MODE_READ) {
        value = static_cast<Signed>(word);
    }
}

}  // namespace

SerializeBase::~SerializeBase() = default;

// Marks the pass as failed. The first text that is not empty is kept, so the innermost cause is
// not overwritten by the levels above it.
void SerializeBase::failPass(const std::string& text, uint8_t*& cursor, uint32_t& remaining)
{
    if (tPass.failureText.empty()) {
        tPass.failureText = text;
    }
    cursor = nullptr;
    remaining = 0;
}

bool SerializeBase::readingFromOutside()
{
    return tPass.outside;
}

// Answers the previous setting, which the caller puts back after its pass.
bool SerializeBase::setReadingFromOutside(bool outside)
{
    const bool previous = tPass.outside;
    tPass.outside = outside;
    return previous;
}

// Empties the stored text as it hands it over. Without this, failPass would keep an old text in
// place of the next failure's.
std::string SerializeBase::takeFailureText()
{
    std::string text;
    text.swap(tPass.failureText);
    return text;
}

SigBase* SerializeBase::createSignal(uint32_t classId, std::string& failure)
{
    TypedObject* object = SignalRegistry::instance().create(classId);
    // An id that is registered for something other than a signal is treated like an unknown one,
    // and its object is deleted. The failure text is written only when null is returned.
    SigBase* created = dynamic_cast<SigBase*>(object);
    if (created == nullptr) {
        delete object;
        char text[96];
        std::snprintf(text, sizeof text, "Cannot create signal, classID %lu is unknown!",
                      static_cast<unsigned long>(classId));
        failure = text;
    }
    return created;
}

void SerializeBase::serializeU8(uint8_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeUnsigned(value, mode, cursor, remaining);
}

void SerializeBase::serializeI8(int8_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeSigned<uint8_t>(value, mode, cursor, remaining);
}

void SerializeBase::serializeChar(char& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeSigned<uint8_t>(value, mode, cursor, remaining);
}

void SerializeBase::serializeBool(bool& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    uint8_t byte = value ? 1 : 0;
    serializeUnsigned(byte, mode, cursor, remaining);
    // Any byte other than 0 reads as true, while the write pass stores just 0 or 1.
    if (mode == MODE_READ) {
        value = byte != 0;
    }
}

void SerializeBase::serializeU16(uint16_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeUnsigned(value, mode, cursor, remaining);
}

void SerializeBase::serializeI16(int16_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeSigned<uint16_t>(value, mode, cursor, remaining);
}

void SerializeBase::serializeU32(uint32_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeUnsigned(value, mode, cursor, remaining);
}

void SerializeBase::serializeI32(int32_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeSigned<uint32_t>(value, mode, cursor, remaining);
}

void SerializeBase::serializeU64(uint64_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeUnsigned(value, mode, cursor, remaining);
}

void SerializeBase::serialize64(int64_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeSigned<uint64_t>(value, mode, cursor, remaining);
}

// Text travels with a closing zero byte and no length in front. The read pass appends to what
// value already holds.
void SerializeBase::serializeString(std::string& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    if (mode == MODE_READ) {
        if (cursor == nullptr) {
            return;
        }
        // The search is limited to the bytes left, so text without its closing zero fails the pass
        // instead of running past the buffer.
        const void* end = std::memchr(cursor, 0, remaining);
        if (end == nullptr) {
            failPass(std::string(), cursor, remaining);
            return;
        }
        const uint32_t length = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - cursor);
        value.append(reinterpret_cast<const char*>(cursor), length);
        // Steps over the zero byte too: "abc" has length 3 and uses 4 bytes.
        advance(cursor, remaining, length + 1);
        return;
    }
    // The text ends at its first zero byte, as the read pass sees it.
    const uint32_t length = static_cast<uint32_t>(std::strlen(value.c_str()));
    if (fitsInPass(mode, cursor, remaining, length + 1)) {
        std::memcpy(cursor, value.data(), length);
        cursor[length] = 0;
        advance(cursor, remaining, length + 1);
    }
}

void SerializeBase::serializePair32(int32_t& first, uint32_t& second, int32_t mode, uint8_t*& cursor,
                                    uint32_t& remaining)
{
    serializeI32(first, mode, cursor, remaining);
    serializeU32(second, mode, cursor, remaining);
}

// A signal field is a 4-byte class id followed by the body of that class. In a read pass the field
// owns the new signal, and whatever it held before is freed.
void SerializeBase::serializeSignal(SigBase*& signal, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    if (mode == MODE_SIZE || mode == MODE_WRITE) {
        if (signal == nullptr) {
            // The stream has no form for an absent signal, so writing null fails the pass, while
            // the size pass adds nothing for it.
            if (mode == MODE_WRITE) {
                failPass(std::string(), cursor, remaining);
            }
            return;
        }
        uint32_t classId = signal->getType().getClassId();
        serializeU32(classId, mode, cursor, remaining);
        signal->SerializeData(mode, cursor, remaining);
        return;
    }
    if (mode != MODE_READ || cursor == nullptr) {
        return;
    }
    uint32_t classId = 0;
    serializeU32(classId, mode, cursor, remaining);
    if (failed(cursor)) {
        return;
    }
    // Done only after the class id was read, so a stream that ends earlier leaves the old signal
    // in place. Any later failure leaves the field null.
    if (signal != nullptr) {
        signal->free();
        signal = nullptr;
    }
    if (tPass.nesting >= MAX_SIGNAL_NESTING) {
        char text[96];
        std::snprintf(text, sizeof text, "Cannot read signal, classID %lu: nested too deeply!",
                      static_cast<unsigned long>(classId));
        failPass(text, cursor, remaining);
        return;
    }
    std::string failure;
    SigBase* created = createSignal(classId, failure);
    if (created == nullptr) {
        failPass(failure, cursor, remaining);
        return;
    }
    // Counted around the nested body alone, so sibling fields do not add up; only depth counts
    // towards the limit.
    ++tPass.nesting;
    created->SerializeData(mode, cursor, remaining);
    --tPass.nesting;
    if (failed(cursor)) {
        // The half-read signal goes through free(), as containers release their contents there.
        created->free();
        return;
    }
    signal = created;
}

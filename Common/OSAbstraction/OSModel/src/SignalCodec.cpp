/*
 * Turns signals into byte streams and back by running the passes of SerializeData. The body
 * functions handle the fields alone, while measure, write and read add a 4-byte class id in front,
 * from which the read side picks the class to create. A writer measures first to size its buffer.
 * Read failures are described in the optional error string.
 */
#include "SignalCodec.h"

#include <cstdio>

#include "SigBase.h"
#include "SignalType.h"

namespace {

// Runs one pass of the signal's SerializeData over a buffer; answers the cursor (null when it failed)
// and leaves the bytes not used in remaining.
uint8_t* runPass(SigBase& signal, int32_t mode, uint8_t* buffer, uint32_t& remaining)
{
    uint8_t* cursor = buffer;
    // A null buffer counts as a failed pass, and SerializeData is not run at all.
    if (cursor != nullptr) {
        signal.SerializeData(mode, cursor, remaining);
    }
    return cursor;
}

void report(std::string* error, const std::string& text)
{
    if (error != nullptr) {
        *error = text;
    }
}

std::string readFailureText(uint32_t classId, const char* what)
{
    char text[112];
    std::snprintf(text, sizeof text, "Cannot read signal, classID %lu: %s", static_cast<unsigned long>(classId),
                  what);
    return text;
}

}  // namespace

uint32_t SignalCodec::measureBody(SigBase& signal)
{
    uint8_t* cursor = nullptr;
    // The size pass adds to this value, so it must start at 0.
    uint32_t size = 0;
    signal.SerializeData(SerializeBase::MODE_SIZE, cursor, size);
    return size;
}

bool SignalCodec::writeBody(SigBase& signal, uint8_t* buffer, uint32_t size)
{
    uint32_t remaining = size;
    const bool written = !SerializeBase::failed(runPass(signal, SerializeBase::MODE_WRITE, buffer, remaining));
    // Drops the text of a failed write; callers learn only true or false.
    SerializeBase::takeFailureText();
    return written;
}

// Accepts the data only if the body uses all of it: 30 bytes for a 21-byte body answer false,
// although the fields are already loaded. The signal stays with the caller either way.
bool SignalCodec::readInto(SigBase& signal, const uint8_t* data, uint32_t size, Origin origin, std::string* error)
{
    uint32_t used = 0;
    if (!readFront(signal, data, size, origin, used, error)) {
        return false;
    }
    if (used != size) {
        report(error, readFailureText(signal.getType().getClassId(), "stream too long!"));
        return false;
    }
    return true;
}

// Reads a body from the start of the data and allows bytes after it; used is set only on success.
bool SignalCodec::readFront(SigBase& signal, const uint8_t* data, uint32_t size, Origin origin, uint32_t& used,
                            std::string* error)
{
    const bool previous = SerializeBase::setReadingFromOutside(origin == Origin::Outside);
    // Clears old text, since failPass keeps the first one it finds.
    SerializeBase::takeFailureText();
    uint32_t remaining = size;
    // The read pass only loads from the buffer.
    uint8_t* cursor = runPass(signal, SerializeBase::MODE_READ, const_cast<uint8_t*>(data), remaining);
    // Put back before the result is checked, so a failed read cannot leave the setting behind for
    // the next pass on this thread.
    SerializeBase::setReadingFromOutside(previous);
    const std::string failure = SerializeBase::takeFailureText();
    if (SerializeBase::failed(cursor)) {
        // A failure without text means that the bytes ran out.
        report(error, failure.empty() ? readFailureText(signal.getType().getClassId(), "stream too short!") : failure);
        return false;
    }
    used = size - remaining;
    return true;
}

SigBase* SignalCodec::readBody(uint32_t classId, const uint8_t* data, uint32_t size, Origin origin,
                               std::string* error)
{
    std::string failure;
    SigBase* signal = SerializeBase::createSignal(classId, failure);
    if (signal == nullptr) {
        report(error, failure);
        return nullptr;
    }
    if (!readInto(*signal, data, size, origin, error)) {
        signal->free();
        return nullptr;
    }
    return signal;
}

uint32_t SignalCodec::measure(SigBase& signal)
{
    // The class id takes 4 bytes, so a 21-byte body needs 25.
    return 4 + measureBody(signal);
}

bool SignalCodec::write(SigBase& signal, uint8_t* buffer, uint32_t size)
{
    if (buffer == nullptr || size < 4) {
        return false;
    }
    uint32_t classId = signal.getType().getClassId();
    uint8_t* cursor = buffer;
    uint32_t remaining = size;
    SerializeBase::serializeU32(classId, SerializeBase::MODE_WRITE, cursor, remaining);
    // Cursor and remaining already stand behind the class id, so the body gets size - 4 bytes.
    return writeBody(signal, cursor, remaining);
}

SigBase* SignalCodec::read(const uint8_t* data, uint32_t size, Origin origin, std::string* error)
{
    if (data == nullptr || size < 4) {
        report(error, "Cannot read signal: stream too short!");
        return nullptr;
    }
    uint8_t* cursor = const_cast<uint8_t*>(data);
    uint32_t remaining = size;
    uint32_t classId = 0;
    SerializeBase::serializeU32(classId, SerializeBase::MODE_READ, cursor, remaining);
    // The check for surplus bytes in readInto therefore covers the body alone.
    return readBody(classId, cursor, remaining, origin, error);
}

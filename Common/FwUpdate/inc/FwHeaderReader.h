#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The framing of an update image's headers, one byte at a time, so that a piece boundary may fall
// anywhere: while idle every byte but "#" is ignored; a "#" opens a header, whose bytes are collected
// (carriage return and line feed dropped) up to the closing "#". The section's payload is read by the
// owner, which feeds the reader again once the payload is over. A header is never longer than
// MAX_HEADER_LENGTH: a longer one ends collecting as TOO_LONG. Used by one thread.
class FwHeaderReader
{
public:
    static constexpr size_t MAX_HEADER_LENGTH = 4096;

    enum Result
    {
        MORE,      // the byte was taken; no header is complete
        HEADER,    // the byte closed a header: Header() holds it
        TOO_LONG,  // the header went past MAX_HEADER_LENGTH; the reader is idle again
    };

    Result Consume(uint8_t byte);
    // Back to idle; a header being collected is dropped.
    void Reset();
    bool InHeader() const { return inHeader; }
    const std::string& Header() const { return header; }

private:
    bool inHeader = false;
    std::string header;
};

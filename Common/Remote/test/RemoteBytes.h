#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SigBase.h"
#include "SignalCodec.h"

// Byte helpers of the remote-signal tests.
using Bytes = std::vector<uint8_t>;

// The bytes of a text of hexadecimal digits; blanks between them are ignored.
inline Bytes hex(const std::string& text)
{
    Bytes bytes;
    std::string digits;
    for (char c : text)
    {
        if (c != ' ')
            digits += c;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The RemoteSig part of a signal whose header words are all 0, then the fields.
inline Bytes plain(uint16_t rsid, const std::string& fields)
{
    Bytes bytes(SigBase::HEADER_SIZE, 0);
    bytes.push_back(static_cast<uint8_t>(rsid >> 8));
    bytes.push_back(static_cast<uint8_t>(rsid));
    const Bytes tail = hex(fields);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// The serialised form of the signal (for a wrapper its payload); the size pass decides the length.
inline Bytes bytesOf(SigBase& signal)
{
    const uint32_t size = SignalCodec::measureBody(signal);
    Bytes bytes(size + 1);  // a buffer also for an empty form
    if (!SignalCodec::writeBody(signal, bytes.data(), size))
        return Bytes(1, 0xEE);  // never a form of its own size
    bytes.resize(size);
    return bytes;
}

// Reads the bytes (copied to a buffer of exactly their size, so that a read past the end is seen) into
// the signal as a stream from another module.
inline bool readFromOutside(SigBase& signal, const Bytes& bytes)
{
    const Bytes exact(bytes);
    return SignalCodec::readInto(signal, exact.data(), static_cast<uint32_t>(exact.size()),
                                 SignalCodec::Origin::Outside);
}

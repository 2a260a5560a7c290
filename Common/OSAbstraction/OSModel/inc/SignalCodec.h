#pragma once

#include <cstdint>
#include <string>

class SigBase;

// Whole signals to and from their byte form: the class id (4 bytes, big endian) followed by the
// signal's body (the 21 header bytes of SigBase and the fields of the derived classes). Readers check
// every byte against the stream and answer none with an error text instead of failing the program. Any
// thread may call it.
class SignalCodec {
public:
    // Where a stream comes from. A stream from outside the program (another module on the bus) has its
    // consumers, reply consumer, sender, synchronous flag and synchronous waiter cleared: those words
    // name objects and processes of the sending program only.
    enum class Origin { Program, Outside };

    // The byte count of the signal's body (without the class id).
    static uint32_t measureBody(SigBase& signal);
    // Writes the body into buffer; false when it does not fit in size bytes.
    static bool writeBody(SigBase& signal, uint8_t* buffer, uint32_t size);
    // A new signal of the class made through the SignalRegistry and read from exactly size bytes;
    // none (and the error text, when asked for) when the class cannot be made or the bytes are too
    // few or too many.
    static SigBase* readBody(uint32_t classId, const uint8_t* data, uint32_t size, Origin origin,
                             std::string* error = nullptr);
    // Reads exactly size bytes into an existing signal; false (and the error text) when they do not
    // fit the signal's form.
    static bool readInto(SigBase& signal, const uint8_t* data, uint32_t size, Origin origin,
                         std::string* error = nullptr);
    // Reads the signal's form from the front of the size bytes into an existing signal and answers in
    // used how many bytes it took; false (and the error text) when the bytes are too few for it.
    static bool readFront(SigBase& signal, const uint8_t* data, uint32_t size, Origin origin, uint32_t& used,
                          std::string* error = nullptr);

    // The same for the whole stream, class id first.
    static uint32_t measure(SigBase& signal);
    static bool write(SigBase& signal, uint8_t* buffer, uint32_t size);
    static SigBase* read(const uint8_t* data, uint32_t size, Origin origin, std::string* error = nullptr);
};

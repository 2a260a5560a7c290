#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CAVariant;

// The binary signature-and-data form of a variant. The signature describes the structure (with the
// values of the const kinds inside it), the data carries the leaf values; counts and numbers are
// written most significant byte first, texts and keys with one zero byte behind them.
//
// The readers work on a bounded byte range: every count read is checked against the bytes that remain
// and against a fixed budget of values per read, and the nesting of signatures is limited, so that no
// input can make them read out of bounds or exhaust memory or stack.
class VariantBinaryCodec
{
public:
    // Most values that one signature may build.
    static constexpr uint64_t MAX_VALUES = 1u << 16;
    // Deepest nesting of lists and records in one signature.
    static constexpr unsigned MAX_DEPTH = 200;

    static void WriteSignature(const CAVariant& value, std::vector<uint8_t>& out);
    static void WriteData(const CAVariant& value, std::vector<uint8_t>& out);

    VariantBinaryCodec(const uint8_t* bytes, size_t length) : mBytes(bytes), mLength(length) {}

    // Builds out (EMPTY) from the signature at the cursor.
    bool ReadSignature(CAVariant& out, unsigned depth);
    // Fills the leaves of an already shaped value from the data at the cursor.
    bool ReadData(CAVariant& value);

private:
    // Appends the signature of every element of the list to each, one after another, each element
    // written once; firstLength is the length of the first one's. Answers whether the list holds one
    // element signature for all elements: every element has the first one's kind (not OBJECT_CONST)
    // and a signature byte-equal to the first one's.
    static bool WriteElementSignatures(const std::vector<CAVariant>& list, std::vector<uint8_t>& each,
                                       size_t& firstLength);
    static void WriteCount(uint32_t count, std::vector<uint8_t>& out);
    static void WriteText(const std::string& text, std::vector<uint8_t>& out);
    static void WriteNumber(uint64_t value, unsigned byteCount, std::vector<uint8_t>& out);

    size_t Remaining() const { return mLength - mPosition; }
    bool ReadByte(uint8_t& value);
    bool ReadNumber(unsigned byteCount, uint64_t& value);
    bool ReadCount(uint32_t& count);
    bool ReadText(std::string& text);
    bool UseBudget(uint64_t values);
    // A list of count copies of one element signature (codes 5 and 9).
    bool ReadRepeated(CAVariant& out, unsigned depth);
    // A list of count element signatures (codes 6 and 10).
    bool ReadEach(CAVariant& out, unsigned depth);
    // count pairs of key and signature (codes 7 and 8).
    bool ReadMembers(CAVariant& out, unsigned depth);
    // The data of every element or member of a const list or record read just before.
    bool ReadContentData(CAVariant& value);

    const uint8_t* mBytes;
    size_t mLength;
    size_t mPosition = 0;
    uint64_t mValuesLeft = MAX_VALUES;
};

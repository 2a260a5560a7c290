#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One named, typed field of a tag's user data area: two letters or digits, a type code with its
// two-letter text, and the value in the machine's byte order. Encoded in an image as the two name
// characters, the type code, the size in W big-endian bytes (W the length width: 1 on RFID tags, 2 on
// EEPROM tags) and the data, whose 16- and 32-bit integers are big-endian there.
//
// Used by the thread that holds the tag object it belongs to.
class TagField
{
public:
    static constexpr int32_t TYPE_STRING = 8;
    static constexpr int32_t TYPE_UNKNOWN = 9;

    explicit TagField(int32_t lengthWidth);

    const std::string& GetName() const { return name; }
    void SetName(const std::string& text) { name = text; }
    int32_t GetTypeCode() const { return typeCode; }
    const std::string& GetTypeText() const { return typeText; }
    int32_t GetSize() const { return static_cast<int32_t>(data.size()); }

    // The code and its text ("UU" above 8); the code is kept as given.
    void SetType(int32_t code);
    // Exact match against "UC" to "ST"; no match gives code 9.
    void SetTypeFromText(const std::string& text);
    // Takes over the buffer (malloc'ed; freed here in every case): 614 no data or a size that is not a
    // multiple of the element size or that the length width cannot hold, 612 no known type.
    int32_t SetData(int32_t code, uint8_t* buffer, int32_t size);
    // Parses the value text for the type text: 612 unknown type, 614 a value that does not parse (or
    // does not fit the length width); the field is unchanged on failure.
    int32_t SetFromText(const std::string& type, const std::string& value);
    // A malloc'ed copy of the data with its code and size: 612 no known type, 614 size mismatch.
    int32_t GetData(int32_t& code, uint8_t*& buffer, int32_t& size) const;
    // The type text and the value as text (elements separated by ","): 614 no data, 612 no known type.
    int32_t ToText(std::string& type, std::string& value) const;

    int32_t GetStreamSize() const { return GetSize() + lengthWidth + 3; }
    // Decodes one field from source: 614 incomplete or a size out of range or not fitting the type,
    // 613 a name that is not alphanumeric.
    int32_t ReadStream(const uint8_t* source, int32_t available);
    // Encodes the field: 615 no destination, 617 not enough room.
    int32_t WriteStream(uint8_t* destination, int32_t room) const;
    bool Equals(const TagField& other) const;

    // Element size of a type code: 0 for a string, -1 for no known type.
    static int32_t ElementSize(int32_t code);
    // Exactly two letters or digits.
    static bool IsValidName(const std::string& text);

private:
    // The largest size the length width can encode.
    int32_t maxSize() const;

    int32_t lengthWidth;
    std::string name;
    std::string typeText = "UU";
    int32_t typeCode = TYPE_UNKNOWN;
    std::vector<uint8_t> data;
};

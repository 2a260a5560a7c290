#include "TagField.h"

#include "StringTokenizer.h"
#include "TagHandler.h"
#include "Trace.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace
{
TraceScope& fieldScope = TagHandler::traceScope();

constexpr int32_t RESULT_TYPE = 612;
constexpr int32_t RESULT_NAME = 613;
constexpr int32_t RESULT_SIZE = 614;
constexpr int32_t RESULT_REFUSED = 615;
constexpr int32_t RESULT_NO_ROOM = 617;

const char* const TYPE_TEXTS[] = {"UC", "CH", "US", "SH", "UL", "LO", "FL", "DB", "ST"};
constexpr int32_t ELEMENT_SIZES[] = {1, 1, 2, 2, 4, 4, 4, 8, 0};
constexpr int32_t TYPE_COUNT = 9;

bool isAlnum(uint8_t c) { return std::isalnum(c) != 0; }

// Types 2 to 5 are big-endian in the image; all others keep the order they have in memory.
bool swapsInImage(int32_t code) { return code >= 2 && code <= 5; }

void copyElements(uint8_t* to, const uint8_t* from, size_t size, int32_t code)
{
    const int32_t element = TagField::ElementSize(code);
    if (!swapsInImage(code))
    {
        std::memcpy(to, from, size);
        return;
    }
    for (size_t at = 0; at + static_cast<size_t>(element) <= size; at += static_cast<size_t>(element))
        for (int32_t i = 0; i < element; ++i)
            to[at + static_cast<size_t>(i)] = from[at + static_cast<size_t>(element - 1 - i)];
}

// One token stored in the element size of the type: the integer's low bytes, a float as float.
bool parseElement(StringTokenizer& tokens, int32_t code, uint8_t* element)
{
    if (code == 6 || code == 7)
    {
        double value = 0;
        if (!tokens.NextDouble(value))
            return false;
        if (code == 6)
        {
            const auto single = static_cast<float>(value);
            std::memcpy(element, &single, sizeof single);
        }
        else
            std::memcpy(element, &value, sizeof value);
        return true;
    }
    uint32_t bits = 0;
    if (code % 2 == 0)
    {
        unsigned value = 0;
        if (!tokens.NextUnsigned(value))
            return false;
        bits = value;
    }
    else
    {
        int value = 0;
        if (!tokens.NextInt(value))
            return false;
        bits = static_cast<uint32_t>(value);
    }
    const uint8_t u8 = static_cast<uint8_t>(bits);
    const uint16_t u16 = static_cast<uint16_t>(bits);
    switch (TagField::ElementSize(code))
    {
    case 1: std::memcpy(element, &u8, 1); break;
    case 2: std::memcpy(element, &u16, 2); break;
    default: std::memcpy(element, &bits, 4); break;
    }
    return true;
}

template <typename T>
T elementAt(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
}  // namespace

TagField::TagField(int32_t lengthWidth) : lengthWidth(lengthWidth) {}

int32_t TagField::ElementSize(int32_t code)
{
    return code >= 0 && code < TYPE_COUNT ? ELEMENT_SIZES[code] : -1;
}

bool TagField::IsValidName(const std::string& text)
{
    return text.size() == 2 && isAlnum(static_cast<uint8_t>(text[0])) && isAlnum(static_cast<uint8_t>(text[1]));
}

int32_t TagField::maxSize() const { return lengthWidth >= 2 ? 0xFFFF : 0xFF; }

void TagField::SetType(int32_t code)
{
    typeCode = code;
    typeText = code >= 0 && code < TYPE_COUNT ? TYPE_TEXTS[code] : "UU";
}

void TagField::SetTypeFromText(const std::string& text)
{
    for (int32_t code = 0; code < TYPE_COUNT; ++code)
        if (text == TYPE_TEXTS[code])
        {
            SetType(code);
            return;
        }
    SetType(TYPE_UNKNOWN);
}

int32_t TagField::SetData(int32_t code, uint8_t* buffer, int32_t size)
{
    int32_t result = 0;
    if (buffer == nullptr || size <= 0)
        result = RESULT_SIZE;
    else if (code < 0 || code >= TYPE_UNKNOWN)
        result = RESULT_TYPE;
    else if ((code < TYPE_STRING && size % ElementSize(code) != 0) || size > maxSize())
        result = RESULT_SIZE;
    else
    {
        SetType(code);
        data.assign(buffer, buffer + size);
    }
    std::free(buffer);
    return result;
}

int32_t TagField::SetFromText(const std::string& type, const std::string& value)
{
    const int32_t previousCode = typeCode;
    SetTypeFromText(type);
    const int32_t code = typeCode;
    SetType(previousCode);
    if (code == TYPE_UNKNOWN)
        return RESULT_TYPE;
    std::vector<uint8_t> parsed;
    if (code == TYPE_STRING)
    {
        if (value.empty() || value[0] == '\0')
            parsed.assign(1, 0);
        else
            parsed.assign(value.begin(), value.end());
    }
    else
    {
        if (value.empty())
            return RESULT_SIZE;
        StringTokenizer tokens(value, ", ");
        if (tokens.Count() == 0)
            return RESULT_SIZE;
        const auto element = static_cast<size_t>(ElementSize(code));
        parsed.resize(tokens.Count() * element);
        for (unsigned i = 0; i < tokens.Count(); ++i)
            if (!parseElement(tokens, code, parsed.data() + i * element))
                return RESULT_SIZE;
    }
    if (static_cast<int64_t>(parsed.size()) > maxSize())
        return RESULT_SIZE;
    SetType(code);
    data = std::move(parsed);
    return 0;
}

int32_t TagField::GetData(int32_t& code, uint8_t*& buffer, int32_t& size) const
{
    if (typeCode < 0 || typeCode >= TYPE_UNKNOWN)
        return RESULT_TYPE;
    if (typeCode != TYPE_STRING && data.size() % static_cast<size_t>(ElementSize(typeCode)) != 0)
        return RESULT_SIZE;
    code = typeCode;
    size = GetSize();
    buffer = static_cast<uint8_t*>(std::malloc(data.empty() ? 1 : data.size()));
    std::memcpy(buffer, data.data(), data.size());
    return 0;
}

int32_t TagField::ToText(std::string& type, std::string& value) const
{
    if (data.empty())
        return RESULT_SIZE;
    if (typeCode < 0 || typeCode >= TYPE_UNKNOWN)
        return RESULT_TYPE;
    type = typeText;
    if (typeCode == TYPE_STRING)
    {
        value.assign(data.begin(), data.end());
        return 0;
    }
    std::ostringstream text;
    text << std::setprecision(8);
    const auto element = static_cast<size_t>(ElementSize(typeCode));
    for (size_t at = 0; at + element <= data.size(); at += element)
    {
        if (at != 0)
            text << ",";
        const uint8_t* bytes = data.data() + at;
        switch (typeCode)
        {
        case 0: text << static_cast<unsigned>(bytes[0]); break;
        case 1: text << static_cast<int>(static_cast<int8_t>(bytes[0])); break;
        case 2: text << elementAt<uint16_t>(bytes); break;
        case 3: text << elementAt<int16_t>(bytes); break;
        case 4: text << elementAt<uint32_t>(bytes); break;
        case 5: text << elementAt<int32_t>(bytes); break;
        case 6: text << elementAt<float>(bytes); break;
        default: text << elementAt<double>(bytes); break;
        }
    }
    value = text.str();
    return 0;
}

int32_t TagField::ReadStream(const uint8_t* source, int32_t available)
{
    if (source == nullptr || available < lengthWidth + 3)
    {
        TRACE_STREAM(fieldScope, 1, "TagHandler, read stream, the stream does not contain a complete field");
        return RESULT_SIZE;
    }
    if (!isAlnum(source[0]) || !isAlnum(source[1]))
    {
        TRACE_STREAM(fieldScope, 1, "TagHandler, read stream, field name not alphanumeric");
        return RESULT_NAME;
    }
    name.assign(reinterpret_cast<const char*>(source), 2);
    SetType(source[2]);
    int32_t size = 0;
    for (int32_t i = 0; i < lengthWidth; ++i)
        size = (size << 8) | source[3 + i];
    if (size == 0 || size > available - lengthWidth - 3)
    {
        TRACE_STREAM(fieldScope, 1, "TagHandler, read stream, size out of range");
        return RESULT_SIZE;
    }
    if (typeCode < TYPE_STRING && size % ElementSize(typeCode) != 0)
    {
        TRACE_STREAM(fieldScope, 1, "TagHandler, read stream, type size mismatch");
        return RESULT_SIZE;
    }
    data.resize(static_cast<size_t>(size));
    copyElements(data.data(), source + 3 + lengthWidth, data.size(), typeCode);
    return 0;
}

int32_t TagField::WriteStream(uint8_t* destination, int32_t room) const
{
    if (destination == nullptr || room == 0)
    {
        TRACE_STREAM(fieldScope, 1, "WARNING: " << "TagHandler, write stream, invalid parameters");
        return RESULT_REFUSED;
    }
    if (room < GetStreamSize())
        return RESULT_NO_ROOM;
    destination[0] = static_cast<uint8_t>(name[0]);
    destination[1] = static_cast<uint8_t>(name[1]);
    destination[2] = static_cast<uint8_t>(typeCode);
    for (int32_t i = 0; i < lengthWidth; ++i)
        destination[3 + i] = static_cast<uint8_t>(static_cast<uint32_t>(GetSize()) >> (8 * (lengthWidth - 1 - i)));
    copyElements(destination + 3 + lengthWidth, data.data(), data.size(), typeCode);
    return 0;
}

bool TagField::Equals(const TagField& other) const
{
    return name == other.name && typeCode == other.typeCode && data == other.data;
}

/*
 * Adds field forms to those of SerializeBase, with one function for reading and writing where the
 * mode decides, and plain helpers for fixed-width text and code names.
 */
#include "RemoteFieldCodec.h"

#include <bit>
#include <cstring>

#include "SerializeBase.h"

namespace RemoteFieldCodec
{
void serializeF64(double& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    uint64_t bits = std::bit_cast<uint64_t>(value);
    SerializeBase::serializeU64(bits, mode, cursor, remaining);
    // A failed read leaves value as it was.
    if (mode == SerializeBase::MODE_READ && !SerializeBase::failed(cursor))
        value = std::bit_cast<double>(bits);
}

void serializeChars(char* field, uint32_t width, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    for (uint32_t i = 0; i < width; ++i)
        SerializeBase::serializeChar(field[i], mode, cursor, remaining);
}

void copyToField(char* field, uint32_t width, const std::string& text)
{
    // Width 4 turns "AB" into A, B, 0, 0 and "ABCDEF" into ABCD with no zero byte.
    const size_t length = strnlen(text.c_str(), width);
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), length);
}

std::string textOfField(const char* field, uint32_t width) { return std::string(field, strnlen(field, width)); }

std::string nameOf(std::span<const CodeName> table, uint32_t code)
{
    // The first match wins if a code is listed twice.
    for (const CodeName& entry : table)
    {
        if (entry.code == code)
            return entry.name;
    }
    return std::to_string(code);
}
}  // namespace RemoteFieldCodec

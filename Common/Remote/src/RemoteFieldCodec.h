#pragma once

#include <cstdint>
#include <span>
#include <string>

// Field forms that several remote signals share beyond the codecs of SerializeBase: doubles as the
// eight bytes of their bit pattern, fixed-width character fields that need no terminator, and the
// names of codes. Called on the thread that holds the signal.
namespace RemoteFieldCodec
{
// The 64 bits of the double, most significant byte first.
void serializeF64(double& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
// The width bytes of the field as stored.
void serializeChars(char* field, uint32_t width, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
// The text up to its first zero byte, at most width characters, zero bytes after it.
void copyToField(char* field, uint32_t width, const std::string& text);
// The field's characters up to its first zero byte, or all width of them when it holds none.
std::string textOfField(const char* field, uint32_t width);

struct CodeName
{
    uint32_t code;
    const char* name;
};
// The name of the code in the table, or the code as a decimal number.
std::string nameOf(std::span<const CodeName> table, uint32_t code);
}  // namespace RemoteFieldCodec

/*
 * Turns a variant into JSON text by walking it recursively and appending each piece to one string
 * of the caller, which is extended and not cleared. Append picks the text form by kind and calls
 * itself for list elements and record members; texts and keys go through AppendString, which puts
 * the quotes around the escaped text.
 */
#include "JsonWriter.h"

#include "CAVariant.h"
#include "GuiString.h"
#include "JsonEscape.h"
#include "Utf8.h"

#include <charconv>
#include <cmath>

namespace
{
template <typename Number>
void AppendNumber(Number value, std::string& out)
{
    // The longest 32-bit integer, -2147483648, takes 11 characters, so to_chars cannot run out of
    // room here. It writes no terminating zero, hence the append by pointer range.
    char digits[16];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// The default stream format: printf's "%g" with 6 significant digits, independent of any locale.
void AppendFloat(double value, std::string& out)
{
    // to_chars would spell these inf or nan, which JSON has no number for.
    if (!std::isfinite(value))
    {
        out += "null";
        return;
    }
    char digits[32];
    const std::to_chars_result result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
    out.append(digits, result.ptr);
}
} // namespace

void JsonWriter::AppendString(const std::string& text, std::string& out)
{
    out += '"';
    AppendJsonEscaped(text, out);
    out += '"';
}

void JsonWriter::Append(const CAVariant& value, std::string& out)
{
    switch (value.GetKind())
    {
    case VARIANT_EMPTY:
    case VARIANT_NULL:
        out += "null";
        break;
    case VARIANT_INT:
        AppendNumber(value.GetInt(), out);
        break;
    case VARIANT_UINT:
        AppendNumber(value.GetUInt(), out);
        break;
    case VARIANT_FLOAT:
        AppendFloat(value.GetDouble(), out);
        break;
    case VARIANT_BOOLEAN:
        out += value.GetInt() != 0 ? "true" : "false";
        break;
    case VARIANT_STRING:
        AppendString(value.GetString(), out);
        break;
    case VARIANT_GUI_STRING:
        AppendString(latin1ToUtf8(value.GetGuiString().getText()), out);
        break;
    case VARIANT_VECTOR:
    case VARIANT_VECTOR_CONST:
    {
        out += '[';
        // Empty before the first element and a comma from then on, so two elements get one comma
        // and an empty list gives [].
        const char* separator = "";
        for (const CAVariant& element : value.GetVector())
        {
            out += separator;
            Append(element, out);
            separator = ",";
        }
        out += ']';
        break;
    }
    case VARIANT_OBJECT:
    case VARIANT_OBJECT_CONST:
    {
        out += '{';
        const char* separator = "";
        for (const auto& [key, member] : value.GetObject())
        {
            out += separator;
            AppendString(key, out);
            out += ':';
            Append(member, out);
            separator = ",";
        }
        out += '}';
        break;
    }
    default:
        break;
    }
}

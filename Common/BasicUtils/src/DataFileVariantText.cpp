#include "DataFileVariantText.h"

#include "CAVariant.h"
#include "DataFileText.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace
{
void AppendValue(const CAVariant& value, std::string& out, bool inList)
{
    switch (value.GetKind())
    {
    case VARIANT_EMPTY:
        out += "{e}";
        break;
    case VARIANT_NULL:
        out += "{n}";
        break;
    case VARIANT_INT:
        out += "{i|" + std::to_string(value.GetInt()) + "}";
        break;
    case VARIANT_UINT:
        out += "{u|" + std::to_string(value.GetUInt()) + "}";
        break;
    case VARIANT_FLOAT:
        out += "{f|" + DataFileText::ExactDigits(value.GetDouble()) + "}";
        break;
    case VARIANT_STRING:
        out += "{s" + std::to_string(value.GetString().size()) + "|" + value.GetString() + "}";
        break;
    case VARIANT_VECTOR:
    {
        const CAVariant::Vector& list = value.GetVector();
        if (list.empty() && !inList)
            break;
        out += "{v" + std::to_string(list.size()) + "|";
        for (const CAVariant& element : list)
            AppendValue(element, out, true);
        out += "}";
        break;
    }
    case VARIANT_OBJECT:
    {
        std::string json;
        value.ToJSON(json);
        out += "{o" + std::to_string(json.size()) + "|" + json + "}";
        break;
    }
    default:
        break;
    }
}

// A scanner over one variant text: single characters and numbers are taken with leading blanks skipped,
// counted bytes exactly as they stand.
class VariantTextReader
{
public:
    explicit VariantTextReader(std::string_view text) : text(text), position(0) {}

    bool ReadValue(CAVariant& value, int depth)
    {
        value.Clear();
        const size_t brace = text.find('{', position);
        if (brace == std::string_view::npos)
        {
            position = text.size();
            return false;
        }
        position = brace + 1;
        char kind = 0;
        if (!ReadChar(kind) || !ReadContent(kind, value, depth))
            return false;
        char close = 0;
        return ReadChar(close) && close == '}';
    }

private:
    bool ReadContent(char kind, CAVariant& value, int depth)
    {
        switch (kind)
        {
        case 'e':
            return true;
        case 'n':
            value.SetKind(VARIANT_NULL);
            return true;
        case 'i':
        {
            int32_t number = 0;
            if (!SkipSeparator() || !ReadInt(number))
                return false;
            value = static_cast<int>(number);
            return true;
        }
        case 'u':
        {
            uint32_t number = 0;
            if (!SkipSeparator() || !ReadUInt(number))
                return false;
            value = static_cast<unsigned>(number);
            return true;
        }
        case 'f':
        {
            double number = 0.0;
            if (!SkipSeparator())
                return false;
            position = DataFileText::SkipBlanks(text, position);
            if (!DataFileText::ScanDouble(text, position, number, true))
                return false;
            value = number;
            return true;
        }
        case 's':
        {
            std::string_view bytes;
            if (!ReadCountedBytes(bytes))
                return false;
            value = std::string(bytes);
            return true;
        }
        case 'o':
        {
            std::string_view bytes;
            CAVariant parsed;
            if (!ReadCountedBytes(bytes) || !parsed.FromJSON(std::string(bytes)))
                return false;
            value.Take(parsed);
            return true;
        }
        case 'v':
            return depth <= DataFileVariantText::NESTING_LIMIT && ReadList(value, depth);
        default:
            return false;
        }
    }

    bool ReadList(CAVariant& value, int depth)
    {
        size_t count = 0;
        if (!ReadCount(count) || !SkipSeparator())
            return false;
        if (count > text.size() - position)
            return false;
        CAVariant::Vector list;
        for (size_t index = 0; index < count; ++index)
        {
            CAVariant element;
            if (!ReadValue(element, depth + 1))
                return false;
            list.push_back(std::move(element));
        }
        auto* adopted = new CAVariant::Vector(std::move(list));
        CAVariant result(adopted);
        value.Take(result);
        return true;
    }

    // A count, a separator and exactly that many bytes.
    bool ReadCountedBytes(std::string_view& bytes)
    {
        size_t count = 0;
        if (!ReadCount(count) || !SkipSeparator() || count > text.size() - position)
            return false;
        bytes = text.substr(position, count);
        position += count;
        return true;
    }

    bool ReadCount(size_t& count)
    {
        bool negative = false;
        uint64_t magnitude = 0;
        position = DataFileText::SkipBlanks(text, position);
        if (!DataFileText::ScanInteger(text, position, negative, magnitude) ||
            (negative && magnitude != 0) || magnitude > DataFileVariantText::MAX_COUNT)
            return false;
        count = static_cast<size_t>(magnitude);
        return true;
    }

    bool ReadInt(int32_t& number)
    {
        bool negative = false;
        uint64_t magnitude = 0;
        position = DataFileText::SkipBlanks(text, position);
        if (!DataFileText::ScanInteger(text, position, negative, magnitude))
            return false;
        const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
        if (magnitude > limit)
            return false;
        number = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
        return true;
    }

    // As a text stream reads an unsigned number: a leading minus gives the number modulo 2^32.
    bool ReadUInt(uint32_t& number)
    {
        bool negative = false;
        uint64_t magnitude = 0;
        position = DataFileText::SkipBlanks(text, position);
        if (!DataFileText::ScanInteger(text, position, negative, magnitude) ||
            magnitude > std::numeric_limits<uint32_t>::max())
            return false;
        const uint32_t value = static_cast<uint32_t>(magnitude);
        number = negative ? 0u - value : value;
        return true;
    }

    // The one character after a kind letter or a count; which character it is does not matter.
    bool SkipSeparator()
    {
        char separator = 0;
        return ReadChar(separator);
    }

    bool ReadChar(char& character)
    {
        position = DataFileText::SkipBlanks(text, position);
        if (position >= text.size())
            return false;
        character = text[position++];
        return true;
    }

    std::string_view text;
    size_t position;
};
}  // namespace

void DataFileVariantText::Append(const CAVariant& value, std::string& out)
{
    AppendValue(value, out, false);
}

bool DataFileVariantText::Read(std::string_view text, CAVariant& value)
{
    VariantTextReader reader(text);
    return reader.ReadValue(value, 0);
}

/*
 * Converts variants to and from two byte streams that belong together: a signature of codes,
 * counts and keys, and the bare leaf values. Writing recurses over the variant and appends to the
 * caller's vector. Reading goes the other way in two steps: ReadSignature first builds a value of
 * the right shape with default leaves, then ReadData walks that shape and fills the leaves in the
 * same order. Const lists and records join the steps, since their leaf values follow their
 * structure inside the signature. The readers share one cursor and one budget per codec object,
 * and a false answer from a nested read ends the whole read.
 */
#include "VariantBinaryCodec.h"

#include "CAVariant.h"
#include "GuiString.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>

namespace
{
// Signature codes.
constexpr uint8_t CODE_EMPTY = 0;
constexpr uint8_t CODE_INT = 1;
constexpr uint8_t CODE_UINT = 2;
constexpr uint8_t CODE_FLOAT = 3;
constexpr uint8_t CODE_STRING = 4;
constexpr uint8_t CODE_VECTOR_SAME = 5;
constexpr uint8_t CODE_VECTOR = 6;
constexpr uint8_t CODE_OBJECT = 7;
constexpr uint8_t CODE_OBJECT_CONST = 8;
constexpr uint8_t CODE_VECTOR_CONST_SAME = 9;
constexpr uint8_t CODE_VECTOR_CONST = 10;
} // namespace

// ---------------------------------------------------------------------------------------------------
// Writing

void VariantBinaryCodec::WriteNumber(uint64_t value, unsigned byteCount, std::vector<uint8_t>& out)
{
    // Counts down to 1 and shifts by i - 1 bytes, so the unsigned counter never has to pass below
    // zero. The value 258 in 4 bytes becomes 0, 0, 1, 2.
    for (unsigned i = byteCount; i > 0; --i)
    {
        out.push_back(static_cast<uint8_t>(value >> (8 * (i - 1))));
    }
}

void VariantBinaryCodec::WriteCount(uint32_t count, std::vector<uint8_t>& out)
{
    WriteNumber(count, 4, out);
}

void VariantBinaryCodec::WriteText(const std::string& text, std::vector<uint8_t>& out)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

bool VariantBinaryCodec::WriteElementSignatures(const std::vector<CAVariant>& list, std::vector<uint8_t>& each,
                                                 size_t& firstLength)
{
    firstLength = 0;
    // An empty list has no first signature to stand for the others, and ReadRepeated reads one
    // element signature even when the count is 0. It therefore takes the each-element form: code 6
    // and a zero count.
    bool homogeneous = !list.empty() && list.front().mKind != VARIANT_OBJECT_CONST;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const size_t start = each.size();
        WriteSignature(list[i], each);
        if (i == 0)
        {
            firstLength = each.size() - start;
        }
        else if (homogeneous)
        {
            // The kinds are compared besides the bytes because STRING and GUI_STRING share one
            // code. The length test keeps std::equal from accepting a mere prefix. The first
            // signature is looked for at each.begin(), so the caller must pass an empty vector.
            homogeneous = list[i].mKind == list.front().mKind && each.size() - start == firstLength &&
                          std::equal(each.begin() + static_cast<std::ptrdiff_t>(start), each.end(), each.begin());
        }
    }
    return homogeneous;
}

void VariantBinaryCodec::WriteSignature(const CAVariant& value, std::vector<uint8_t>& out)
{
    switch (value.mKind)
    {
    case VARIANT_EMPTY:
        out.push_back(CODE_EMPTY);
        break;
    case VARIANT_INT:
        out.push_back(CODE_INT);
        break;
    case VARIANT_UINT:
        out.push_back(CODE_UINT);
        break;
    case VARIANT_FLOAT:
        out.push_back(CODE_FLOAT);
        break;
    case VARIANT_STRING:
    case VARIANT_GUI_STRING:
        out.push_back(CODE_STRING);
        break;
    case VARIANT_VECTOR:
    case VARIANT_VECTOR_CONST:
    {
        const std::vector<CAVariant>& list = *value.mContent.list;
        const bool isConst = value.mKind == VARIANT_VECTOR_CONST;
        std::vector<uint8_t> elements;
        size_t firstLength = 0;
        // The element signatures go to a separate buffer because the code in front of them depends
        // on how they compare. Three INT elements give 5, then the count 0, 0, 0, 3, then a single
        // 1; an INT and a FLOAT give 6, then 0, 0, 0, 2, then 1, 3.
        const bool homogeneous = WriteElementSignatures(list, elements, firstLength);
        if (isConst)
        {
            out.push_back(homogeneous ? CODE_VECTOR_CONST_SAME : CODE_VECTOR_CONST);
        }
        else
        {
            out.push_back(homogeneous ? CODE_VECTOR_SAME : CODE_VECTOR);
        }
        WriteCount(static_cast<uint32_t>(list.size()), out);
        // One element signature stands for all when they are the same.
        const size_t written = homogeneous ? firstLength : elements.size();
        out.insert(out.end(), elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(written));
        if (isConst)
        {
            // The data comes behind the complete structure, not between the elements, because the
            // reader shapes the whole list before it fills it. A const list with the one INT 7
            // gives 9, 0, 0, 0, 1, 1, 0, 0, 0, 7.
            for (const CAVariant& element : list)
            {
                WriteData(element, out);
            }
        }
        break;
    }
    case VARIANT_OBJECT:
    case VARIANT_OBJECT_CONST:
    {
        const bool isConst = value.mKind == VARIANT_OBJECT_CONST;
        out.push_back(isConst ? CODE_OBJECT_CONST : CODE_OBJECT);
        WriteCount(static_cast<uint32_t>(value.mContent.map->size()), out);
        for (const auto& [key, member] : *value.mContent.map)
        {
            WriteText(key, out);
            WriteSignature(member, out);
        }
        if (isConst)
        {
            // A second pass over the same map, so the values follow in key order, the order in
            // which ReadContentData visits the members.
            for (const auto& member : *value.mContent.map)
            {
                WriteData(member.second, out);
            }
        }
        break;
    }
    default:
        // NULL and BOOLEAN have no code.
        break;
    }
}

// Writes no kind, count or key, so the bytes can only be read into a value that already has the
// matching shape.
void VariantBinaryCodec::WriteData(const CAVariant& value, std::vector<uint8_t>& out)
{
    switch (value.mKind)
    {
    case VARIANT_INT:
    case VARIANT_UINT:
        // Both integer kinds go out as their 32-bit pattern: INT -1 becomes four bytes of 255.
        WriteNumber(value.mContent.uintValue, 4, out);
        break;
    case VARIANT_FLOAT:
        // The bit pattern is written, not a decimal text, so the double reads back exactly.
        WriteNumber(std::bit_cast<uint64_t>(value.mContent.floatValue), 8, out);
        break;
    case VARIANT_STRING:
        WriteText(*value.mContent.text, out);
        break;
    case VARIANT_GUI_STRING:
        WriteText(value.mContent.guiText->getText(), out);
        break;
    case VARIANT_VECTOR:
        for (const CAVariant& element : *value.mContent.list)
        {
            WriteData(element, out);
        }
        break;
    case VARIANT_OBJECT:
        for (const auto& member : *value.mContent.map)
        {
            WriteData(member.second, out);
        }
        break;
    default:
        // The const kinds carry their data in the signature; EMPTY, NULL and BOOLEAN have none.
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Reading

bool VariantBinaryCodec::ReadByte(uint8_t& value)
{
    // Each read tests the remaining length before it moves the cursor. Were mPosition ever to pass
    // mLength, the unsigned subtraction in Remaining would wrap to a huge number and later tests
    // would pass.
    if (Remaining() < 1)
    {
        return false;
    }
    value = mBytes[mPosition++];
    return true;
}

bool VariantBinaryCodec::ReadNumber(unsigned byteCount, uint64_t& value)
{
    if (Remaining() < byteCount)
    {
        return false;
    }
    value = 0;
    for (unsigned i = 0; i < byteCount; ++i)
    {
        // Earlier bytes move up by 8 bits as each new one arrives: 0, 0, 1, 2 gives 1 * 256 + 2 =
        // 258.
        value = (value << 8) | mBytes[mPosition++];
    }
    return true;
}

bool VariantBinaryCodec::ReadCount(uint32_t& count)
{
    uint64_t value = 0;
    if (!ReadNumber(4, value))
    {
        return false;
    }
    count = static_cast<uint32_t>(value);
    return true;
}

bool VariantBinaryCodec::ReadText(std::string& text)
{
    const uint8_t* const begin = mBytes + mPosition;
    const uint8_t* const end = mBytes + mLength;
    const uint8_t* zero = begin;
    // The scan stops at the end of the input; without a zero byte before it the read fails, with
    // cursor and text unchanged.
    while (zero != end && *zero != 0)
    {
        ++zero;
    }
    if (zero == end)
    {
        return false;
    }
    text.assign(begin, zero);
    // The extra 1 steps over the zero byte: "ab" moves the cursor by 3, an empty text by 1.
    mPosition += static_cast<size_t>(zero - begin) + 1;
    return true;
}

bool VariantBinaryCodec::UseBudget(uint64_t values)
{
    // Compared before subtracting, since the unsigned budget would otherwise wrap. Nothing refills
    // it, so all signatures read through one codec object draw on the same budget.
    if (values > mValuesLeft)
    {
        return false;
    }
    mValuesLeft -= values;
    return true;
}

bool VariantBinaryCodec::ReadRepeated(CAVariant& out, unsigned depth)
{
    uint32_t count = 0;
    CAVariant element;
    if (!ReadCount(count))
    {
        return false;
    }
    const uint64_t valuesBefore = mValuesLeft;
    if (!ReadSignature(element, depth + 1))
    {
        return false;
    }
    // One element signature stands for all elements, so the copies are bounded by the budget, not by
    // the bytes: each copy beyond the element read costs what the element cost. (Charging the element
    // twice would double the cost with every level of single-element lists, and a value nested a few
    // levels deep, as the writer writes it, would no longer read back.)
    const uint64_t copies = count > 0 ? count - 1 : 0;
    // For a count of 3 and an INT element, reading the element cost 1 and the 2 copies cost 2
    // more. The product fits 64 bits, as the count is below 2^32 and the cost at most 65536. The
    // charge must come before the assign below, which allocates the copies.
    if (!UseBudget(copies * (valuesBefore - mValuesLeft)))
    {
        return false;
    }
    out.SetKind(VARIANT_VECTOR);
    out.mContent.list->assign(count, element);
    return true;
}

bool VariantBinaryCodec::ReadEach(CAVariant& out, unsigned depth)
{
    uint32_t count = 0;
    // Every element signature takes at least one byte.
    if (!ReadCount(count) || count > Remaining())
    {
        return false;
    }
    out.SetKind(VARIANT_VECTOR);
    std::vector<CAVariant>& list = *out.mContent.list;
    // The count was checked against the remaining bytes above, so a short input cannot ask for a
    // huge reservation.
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!ReadSignature(list.emplace_back(), depth + 1))
        {
            return false;
        }
    }
    return true;
}

bool VariantBinaryCodec::ReadMembers(CAVariant& out, unsigned depth)
{
    uint32_t count = 0;
    // Every member takes at least its key's zero byte.
    if (!ReadCount(count) || count > Remaining())
    {
        return false;
    }
    out.SetKind(VARIANT_OBJECT);
    for (uint32_t i = 0; i < count; ++i)
    {
        std::string key;
        CAVariant member;
        if (!ReadText(key) || !ReadSignature(member, depth + 1))
        {
            return false;
        }
        // A key given twice would leave fewer members than the data that follows describes.
        const auto [position, inserted] = out.mContent.map->try_emplace(std::move(key));
        if (!inserted)
        {
            return false;
        }
        // Moves the member in without a deep copy. The map sorts by key, so the data that follows
        // is read in key order, whatever order the signature named the keys in.
        position->second.Take(member);
    }
    return true;
}

bool VariantBinaryCodec::ReadContentData(CAVariant& value)
{
    // Anything that is not a list is treated as a record and its map pointer is used, so callers
    // may pass only these two families of kinds.
    if (value.IsVector())
    {
        for (CAVariant& element : *value.mContent.list)
        {
            if (!ReadData(element))
            {
                return false;
            }
        }
        return true;
    }
    for (auto& member : *value.mContent.map)
    {
        if (!ReadData(member.second))
        {
            return false;
        }
    }
    return true;
}

bool VariantBinaryCodec::ReadSignature(CAVariant& out, unsigned depth)
{
    uint8_t code = 0;
    // Depth and budget are tested before the byte is read. Each call costs one value, so a list of
    // three INT elements costs 4 in total.
    if (depth > MAX_DEPTH || !UseBudget(1) || !ReadByte(code))
    {
        return false;
    }
    switch (code)
    {
    case CODE_EMPTY:
        // Leaves out untouched, which is why it must come in EMPTY.
        return true;
    case CODE_INT:
        out.SetKind(VARIANT_INT);
        return true;
    case CODE_UINT:
        out.SetKind(VARIANT_UINT);
        return true;
    case CODE_FLOAT:
        out.SetKind(VARIANT_FLOAT);
        return true;
    case CODE_STRING:
        // GUI_STRING is written with this code too, so such a text reads back as a STRING.
        out.SetKind(VARIANT_STRING);
        return true;
    case CODE_VECTOR_SAME:
        return ReadRepeated(out, depth);
    case CODE_VECTOR:
        return ReadEach(out, depth);
    case CODE_OBJECT:
        return ReadMembers(out, depth);
    case CODE_OBJECT_CONST:
        if (!ReadMembers(out, depth) || !ReadContentData(out))
        {
            return false;
        }
        // Only the tag changes, and the map just filled stays in place; SetKind would give the new
        // kind default content. The change comes last because ReadData skips const kinds.
        out.mKind = VARIANT_OBJECT_CONST;
        return true;
    case CODE_VECTOR_CONST_SAME:
    case CODE_VECTOR_CONST:
        if (!(code == CODE_VECTOR_CONST_SAME ? ReadRepeated(out, depth) : ReadEach(out, depth)) ||
            !ReadContentData(out))
        {
            return false;
        }
        out.mKind = VARIANT_VECTOR_CONST;
        return true;
    default:
        return false;
    }
}

bool VariantBinaryCodec::ReadData(CAVariant& value)
{
    uint64_t number = 0;
    switch (value.mKind)
    {
    case VARIANT_INT:
    case VARIANT_UINT:
        if (!ReadNumber(4, number))
        {
            return false;
        }
        // Stores the bit pattern for both kinds; an INT reads the same 32 bits as signed, so four
        // bytes of 255 give -1.
        value.mContent.uintValue = static_cast<uint32_t>(number);
        return true;
    case VARIANT_FLOAT:
        if (!ReadNumber(8, number))
        {
            return false;
        }
        value.mContent.floatValue = std::bit_cast<double>(number);
        return true;
    case VARIANT_STRING:
        return ReadText(*value.mContent.text);
    case VARIANT_VECTOR:
    case VARIANT_OBJECT:
        return ReadContentData(value);
    case VARIANT_EMPTY:
    // Const values got their data along with the signature, so no bytes are consumed for them
    // here, just as WriteData writes none.
    case VARIANT_OBJECT_CONST:
    case VARIANT_VECTOR_CONST:
        return true;
    default:
        return false;
    }
}

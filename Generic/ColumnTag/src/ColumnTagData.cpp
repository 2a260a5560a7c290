/*
 * Converts a column's record between its scaled integers in memory, the byte images for
 * non-volatile storage, and the values or JSON text of commands. Both apply methods look at the
 * seal: on a sealed record they pass over the descriptive members without an error, but still take
 * comment and VVOL. A refused input leaves the record as it was. The images and their reader
 * depend on one shared field order, and the same scales serve input and output: thousandths for
 * DIA and VVOL, tenths for PTSZ and pH, tens for MPRS.
 */
#include "ColumnTagData.h"

#include "CAVariant.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <type_traits>
#include <vector>

namespace
{
// The stored form of a scaled value.
uint32_t scaled(double value, double scale)
{
    // Adding a half rounds to the nearest step instead of cutting off: 1.1604 with scale 1000
    // gives 1160, and 1.1606 gives 1161. Values must not be negative.
    return static_cast<uint32_t>(value * scale + 0.5);
}

// Takes a text member or refuses it with the field unchanged. Unlike applyValues, which cuts, it
// turns down a text that is too long; one of exactly the width passes.
int32_t text(const CAVariant& value, std::string& field, size_t width, bool checked)
{
    const std::string& given = value.GetString();
    if (given.size() > width)
        return ColumnTagData::RESULT_OUT_OF_RANGE;
    if (checked && ColumnTagData::hasForbiddenCharacter(given))
        return ColumnTagData::RESULT_FORBIDDEN_CHARACTER;
    field = given;
    return ColumnTagData::RESULT_OK;
}

// A number within 0..limit: a value below 0 would wrap in its unsigned field.
bool inRange(double value, double limit)
{
    // The finite check turns away NaN and infinities before the conversion to an integer; both
    // ends of the range are allowed.
    return std::isfinite(value) && value >= 0.0 && value <= limit;
}
}  // namespace

namespace
{
// Writes and reads the fields of an image in turn, byte by byte.
class ImageCursor
{
public:
    // The cursor does not know the size of the buffer, so the widths used on it must not add up to
    // more than the image holds.
    explicit ImageCursor(uint8_t* bytes) : bytes(bytes) {}
    // Lets the same class read a constant image. Only text and get may be used on such a cursor,
    // since the put methods would write through the removed const.
    explicit ImageCursor(const uint8_t* bytes) : bytes(const_cast<uint8_t*>(bytes)) {}

    // Fills the rest of the field with zeros, which text uses to find the end. A text of full
    // width has no zero behind it, and a longer one is cut.
    void putText(const std::string& text, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            bytes[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
        at += width;
    }
    std::string text(size_t width)
    {
        size_t length = 0;
        // The width is tested before the byte, so a field filled to its last byte does not run on
        // into the next one.
        while (length < width && bytes[at + length] != 0)
            ++length;
        std::string result(reinterpret_cast<const char*>(bytes + at), length);
        // Moves on by the whole field, not by the length found, to stay in line with putText.
        at += width;
        return result;
    }
    // Stores the least significant byte first, the opposite of the tag's stream: 4600 in two bytes
    // becomes 0xF8, 0x11.
    void put(uint32_t value, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            bytes[at++] = static_cast<uint8_t>(value >> (8 * i));
    }
    // Reverses put; the byte is widened before the shift so that the fourth byte fits as well.
    uint32_t get(size_t size)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value |= static_cast<uint32_t>(bytes[at++]) << (8 * i);
        return value;
    }

private:
    uint8_t* bytes;
    size_t at = 0;
};
}  // namespace

// The order and widths here are the stored layout. A change has to be made in fromImages too, and
// blocks already stored would then be read wrongly. Comment and seal are left out.
ColumnTagData::DataImage ColumnTagData::dataImage() const
{
    DataImage image{};
    ImageCursor cursor(image.data());
    cursor.putText(desc, DESC_WIDTH);
    cursor.putText(prod, PROD_WIDTH);
    cursor.putText(ser, SER_WIDTH);
    cursor.putText(bat, BAT_WIDTH);
    cursor.put(mfgd, 4);
    for (const uint16_t value : {len, dia, ptsz, vvol})
        cursor.put(value, 2);
    // The lowest pH comes first here, whereas the tag's MX array has the highest first.
    for (const uint8_t value : {mprs, mtmp, lowestPh, highestPh})
        cursor.put(value, 1);
    return image;
}

// The part that changes with use, 11 bytes in all: two dates of 4, the count of 2 and the peak of
// 1.
ColumnTagData::DynDataImage ColumnTagData::dynDataImage() const
{
    DynDataImage image{};
    ImageCursor cursor(image.data());
    cursor.put(fusd, 4);
    cursor.put(lusd, 4);
    cursor.put(inj, 2);
    cursor.put(ptmp, 1);
    return image;
}

// Reads the fields in exactly the order in which dataImage and dynDataImage write them. Zeroed
// images give empty texts and zero numbers, which ColumnTag::restore relies on.
ColumnTagData ColumnTagData::fromImages(const DataImage& data, const DynDataImage& dynData)
{
    ColumnTagData record;
    ImageCursor cursor(data.data());
    record.desc = cursor.text(DESC_WIDTH);
    record.prod = cursor.text(PROD_WIDTH);
    record.ser = cursor.text(SER_WIDTH);
    record.bat = cursor.text(BAT_WIDTH);
    record.mfgd = cursor.get(4);
    for (uint16_t* field : {&record.len, &record.dia, &record.ptsz, &record.vvol})
        *field = static_cast<uint16_t>(cursor.get(2));
    for (uint8_t* field : {&record.mprs, &record.mtmp, &record.lowestPh, &record.highestPh})
        *field = static_cast<uint8_t>(cursor.get(1));
    ImageCursor dyn(dynData.data());
    record.fusd = dyn.get(4);
    record.lusd = dyn.get(4);
    record.inj = static_cast<uint16_t>(dyn.get(2));
    record.ptmp = static_cast<uint8_t>(dyn.get(1));
    return record;
}

bool ColumnTagData::hasForbiddenCharacter(const std::string& text)
{
    // Refuses semicolon, single quote and double quote; valuesText, for one, puts the texts
    // between double quotes without escaping.
    return text.find_first_of(";'\"") != std::string::npos;
}

// Takes a full set of values, cutting long texts to their width. The character check comes before
// the first assignment, so a refusal changes nothing.
int32_t ColumnTagData::applyValues(const Values& values)
{
    if (hasForbiddenCharacter(values.desc) || hasForbiddenCharacter(values.cmnt))
        return RESULT_FORBIDDEN_CHARACTER;
    // On a sealed record these members are skipped silently, and the result is still OK.
    if (seal == 0)
    {
        desc = values.desc.substr(0, DESC_WIDTH);
        prod = values.prod.substr(0, PROD_WIDTH);
        ser = values.ser.substr(0, SER_WIDTH);
        bat = values.bat.substr(0, BAT_WIDTH);
        len = static_cast<uint16_t>(values.len);
        dia = static_cast<uint16_t>(scaled(values.dia, 1000));
        ptsz = static_cast<uint16_t>(scaled(values.ptsz, 10));
        // Kept in tens to fit a byte, with the remainder dropped: 1255 is stored as 125 and reads
        // back as 1250.
        mprs = static_cast<uint8_t>(values.mprs / 10);
        mtmp = static_cast<uint8_t>(values.mtmp);
        // The values carry one pH limit only; lowestPh keeps what it had.
        highestPh = static_cast<uint8_t>(scaled(values.mph, 10));
    }
    cmnt = values.cmnt.substr(0, CMNT_WIDTH);
    vvol = static_cast<uint16_t>(scaled(values.vvol, 1000));
    return RESULT_OK;
}

std::string ColumnTagData::valuesText(const Values& v)
{
    // Longer output is cut to 511 characters and still terminated.
    char line[512];
    std::snprintf(line, sizeof line,
                  "DESC:\"%s\", CMNT:\"%s\", PROD:\"%s\", SER:\"%s\", BAT:\"%s\", LEN:%u, DIA:%.3f, PTSZ:%.1f, "
                  "VVOL:%.3f, MPRS:%u, MTMP:%u, MPH:%.1f",
                  v.desc.c_str(), v.cmnt.c_str(), v.prod.c_str(), v.ser.c_str(), v.bat.c_str(), v.len, v.dia, v.ptsz,
                  v.vvol, v.mprs, v.mtmp, v.mph);
    return line;
}

// Applies the members found in a JSON object. A member of the wrong type or one not open to change
// is passed over, while a value out of range or with a forbidden character ends the call and names
// its key in errorKey.
int32_t ColumnTagData::applyDataText(const std::string& json, bool tagPresent, std::string& errorKey)
{
    CAVariant object;
    if (!object.FromJSON(json) || !object.IsObject())
        return RESULT_NO_JSON;
    // All rows work on this copy, which replaces the record only after the last one has passed; an
    // error in a late member thus undoes the earlier ones.
    ColumnTagData edit = *this;
    const bool open = seal == 0;
    // Each member is taken only when present and readable as its type.
    auto isText = [](const CAVariant& v) { return v.IsString(); };
    // Booleans are shut out expressly, so that true is not taken as a number.
    auto isUnsigned = [](const CAVariant& v) { return v.IsConvertibleTo(VARIANT_UINT) && !v.IsBoolean(); };
    auto isNumber = [](const CAVariant& v) { return v.IsConvertibleTo(VARIANT_FLOAT) && !v.IsBoolean(); };
    // Makes the step for a scaled 16-bit member. The limit applies to the value before scaling and
    // must leave the product within 65535: 50 with scale 1000 gives 50000.
    auto number = [](double limit, uint16_t ColumnTagData::*field, double scale) {
        return [=](const CAVariant& v, ColumnTagData& d) {
            if (!inRange(v.GetDouble(), limit))
                return RESULT_OUT_OF_RANGE;
            d.*field = static_cast<uint16_t>(scaled(v.GetDouble(), scale));
            return RESULT_OK;
        };
    };
    // Makes the step for an unscaled member of any integer width. The cast follows the field's own
    // type, so the limit given must fit it: 255 for a byte, 65535 for 16 bits.
    auto whole = [](uint32_t limit, auto field) {
        return [=](const CAVariant& v, ColumnTagData& d) {
            if (v.GetUInt() > limit)
                return RESULT_OUT_OF_RANGE;
            d.*field = static_cast<std::remove_reference_t<decltype(d.*field)>>(v.GetUInt());
            return RESULT_OK;
        };
    };
    struct Row
    {
        const char* key;
        // Whether the member may be changed now: most depend on the seal, the values of use on
        // there being no tag.
        bool taken;
        std::function<bool(const CAVariant&)> readable;
        std::function<int32_t(const CAVariant&, ColumnTagData&)> apply;
    };
    // The order of the rows is the order of checking, so with several bad members errorKey names
    // the one that stands first here, not first in the text.
    const std::vector<Row> rows = {
        {"DESC", open, isText, [](const CAVariant& v, ColumnTagData& d) { return text(v, d.desc, DESC_WIDTH, true); }},
        {"CMNT", true, isText, [](const CAVariant& v, ColumnTagData& d) { return text(v, d.cmnt, CMNT_WIDTH, true); }},
        {"PROD", open, isText, [](const CAVariant& v, ColumnTagData& d) { return text(v, d.prod, PROD_WIDTH, false); }},
        {"SER", open, isText, [](const CAVariant& v, ColumnTagData& d) { return text(v, d.ser, SER_WIDTH, false); }},
        {"BAT", open, isText, [](const CAVariant& v, ColumnTagData& d) { return text(v, d.bat, BAT_WIDTH, false); }},
        {"LEN", open, isUnsigned, whole(500, &ColumnTagData::len)},
        {"DIA", open, isNumber, number(50, &ColumnTagData::dia, 1000)},
        {"PTSZ", open, isNumber, number(25, &ColumnTagData::ptsz, 10)},
        {"VVOL", true, isNumber, number(50, &ColumnTagData::vvol, 1000)},
        {"MPRS", open, isUnsigned,
         [](const CAVariant& v, ColumnTagData& d) {
             // The limit of 2000 becomes 200 after the division and so fits the byte.
             if (v.GetUInt() > 2000)
                 return RESULT_OUT_OF_RANGE;
             d.mprs = static_cast<uint8_t>(v.GetUInt() / 10);
             return RESULT_OK;
         }},
        {"MTMP", open, isUnsigned, whole(255, &ColumnTagData::mtmp)},
        {"MPH", open, [](const CAVariant& v) { return v.IsVector(); },
         [&](const CAVariant& v, ColumnTagData& d) {
             // The vector is lowest, then highest, and each is optional: [2, 8.5] stores 20 and
             // 85, while a first element that is no number leaves lowestPh alone and sets only the
             // highest.
             const CAVariant::Vector& values = v.GetVector();
             const bool hasLowest = !values.empty() && isNumber(values[0]);
             if (hasLowest)
             {
                 if (!inRange(values[0].GetDouble(), 14))
                     return RESULT_OUT_OF_RANGE;
                 d.lowestPh = static_cast<uint8_t>(scaled(values[0].GetDouble(), 10));
             }
             if (values.size() > 1 && isNumber(values[1]))
             {
                 const double highest = values[1].GetDouble();
                 // The two are compared only when both come in the same vector: [8, 2] is refused,
                 // [5, 5] passes.
                 if (!inRange(highest, 14) || (hasLowest && highest < values[0].GetDouble()))
                     return RESULT_OUT_OF_RANGE;
                 d.highestPh = static_cast<uint8_t>(scaled(highest, 10));
             }
             return RESULT_OK;
         }},
        {"MFGD", open, isUnsigned, whole(0xFFFFFFFFu, &ColumnTagData::mfgd)},
        {"FUSD", !tagPresent, isUnsigned, whole(0xFFFFFFFFu, &ColumnTagData::fusd)},
        {"LUSD", !tagPresent, isUnsigned, whole(0xFFFFFFFFu, &ColumnTagData::lusd)},
        {"INJ", !tagPresent, isUnsigned, whole(65535, &ColumnTagData::inj)},
        {"PTMP", !tagPresent, isUnsigned, whole(255, &ColumnTagData::ptmp)},
    };
    for (const Row& row : rows)
    {
        if (!row.taken || !object.HasMember(row.key))
            continue;
        const CAVariant& value = object.Find(row.key);
        if (!row.readable(value))
            continue;
        if (const int32_t result = row.apply(value, edit); result != RESULT_OK)
        {
            errorKey = row.key;
            return result;
        }
    }
    *this = edit;
    return RESULT_OK;
}

// Writes the record in the units applyDataText reads. TAG and SEAL are for information only, as
// that method has no row for them.
std::string ColumnTagData::dataText(bool tagPresent) const
{
    std::string out = "{";
    // Member by member: a record variant would write its members in key order.
    auto member = [&out](const char* key, const CAVariant& value) {
        std::string keyText;
        std::string valueText;
        (void)CAVariant(key).ToJSON(keyText);
        (void)value.ToJSON(valueText);
        // The text holds just the opening brace before the first member, so a length above 1 means
        // that a comma is due. Key and value both go through ToJSON, which does the quoting.
        out += (out.size() > 1 ? "," : "") + keyText + ":" + valueText;
    };
    member("TAG", CAVariant(tagPresent ? 1 : 0));
    member("DESC", CAVariant(desc));
    member("CMNT", CAVariant(cmnt));
    member("PROD", CAVariant(prod));
    member("SER", CAVariant(ser));
    member("BAT", CAVariant(bat));
    member("LEN", CAVariant(static_cast<unsigned>(len)));
    // Undoes the stored scale: 4600 is written as 4.6.
    member("DIA", CAVariant(dia / 1000.0));
    member("PTSZ", CAVariant(ptsz / 10.0));
    member("VVOL", CAVariant(vvol / 1000.0));
    member("MPRS", CAVariant(static_cast<unsigned>(mprs) * 10u));
    member("MTMP", CAVariant(static_cast<unsigned>(mtmp)));
    // Lowest before highest, the order in which applyDataText takes the vector.
    member("MPH", CAVariant(CAVariant::Vector{CAVariant(lowestPh / 10.0), CAVariant(highestPh / 10.0)}));
    member("MFGD", CAVariant(static_cast<unsigned>(mfgd)));
    member("FUSD", CAVariant(static_cast<unsigned>(fusd)));
    member("LUSD", CAVariant(static_cast<unsigned>(lusd)));
    member("INJ", CAVariant(static_cast<unsigned>(inj)));
    member("PTMP", CAVariant(static_cast<unsigned>(ptmp)));
    member("SEAL", CAVariant(static_cast<unsigned>(seal)));
    return out + "}";
}

#pragma once

#include <array>
#include <cstdint>
#include <string>

// The data record of one column, as its tag and its non-volatile copy keep it: texts of fixed widths
// (read up to the first zero byte), time stamps in calendar seconds and scaled values as stored
// (diameter and volume x 1000, particle size and pH x 10, pressure limit / 10).
struct ColumnTagData
{
    static constexpr size_t DESC_WIDTH = 32;
    static constexpr size_t CMNT_WIDTH = 32;
    static constexpr size_t PROD_WIDTH = 14;
    static constexpr size_t SER_WIDTH = 10;
    static constexpr size_t BAT_WIDTH = 8;

    // Results of the changes.
    static constexpr int32_t RESULT_OK = 0;
    static constexpr int32_t RESULT_NO_JSON = 501;
    static constexpr int32_t RESULT_OUT_OF_RANGE = 502;
    static constexpr int32_t RESULT_FORBIDDEN_CHARACTER = 614;

    std::string desc;
    std::string cmnt;
    std::string prod;
    std::string ser;
    std::string bat;
    uint32_t mfgd = 0;
    uint32_t fusd = 0;
    uint32_t lusd = 0;
    uint16_t len = 0;
    uint16_t dia = 0;
    uint16_t ptsz = 0;
    uint16_t vvol = 0;
    uint16_t inj = 0;
    uint8_t mprs = 0;
    uint8_t mtmp = 0;
    uint8_t lowestPh = 0;
    uint8_t highestPh = 0;
    uint8_t seal = 0;
    uint8_t ptmp = 0;

    bool operator==(const ColumnTagData&) const = default;

    // The non-volatile copy of a column without a tag: the static data ("Data") and the use ("DynData"),
    // multi-byte fields little-endian. The comment and the sealing state are not kept.
    static constexpr size_t DATA_SIZE = 80;
    static constexpr size_t DYN_DATA_SIZE = 12;
    using DataImage = std::array<uint8_t, DATA_SIZE>;
    using DynDataImage = std::array<uint8_t, DYN_DATA_SIZE>;
    DataImage dataImage() const;
    DynDataImage dynDataImage() const;
    // The record of the copy: all else zero.
    static ColumnTagData fromImages(const DataImage& data, const DynDataImage& dynData);

    // A description or comment may not hold ";", "'" or a double quote.
    static bool hasForbiddenCharacter(const std::string& text);
    // The values of the fixed parameter list, as given (unscaled, in the ranges of the list); MPH is the
    // highest pH.
    struct Values
    {
        std::string desc;
        std::string cmnt;
        std::string prod;
        std::string ser;
        std::string bat;
        uint32_t len = 0;
        double dia = 0;
        double ptsz = 0;
        double vvol = 0;
        uint32_t mprs = 0;
        uint32_t mtmp = 0;
        double mph = 0;
    };
    // Takes the values of the fixed list: the comment and the volume always, the rest only while the
    // column is not sealed; texts are cut to their widths. A forbidden character in the description or
    // the comment refuses them all.
    int32_t applyValues(const Values& values);
    // The trace text of the values as given.
    static std::string valuesText(const Values& values);
    // The members of the JSON object text that the record takes: the static data only while the column
    // is not sealed, the counts and time stamps only without a tag. Nothing is taken unless every
    // member is in range: the result then names the first refused member's key in errorKey.
    int32_t applyDataText(const std::string& json, bool tagPresent, std::string& errorKey);
    // The JSON object of the record, its members in the record's order, the scaled values as given.
    std::string dataText(bool tagPresent) const;
};

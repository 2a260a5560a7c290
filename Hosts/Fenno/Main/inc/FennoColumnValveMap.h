#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The column valve map as the non-volatile block "ColumnValveMap" holds it, 56 bytes: the valve type
// (bytes 0 to 15), the valve position that connects each column place 1 to 8 (bytes 16 to 23, 0 for
// none) and a description (bytes 24 to 55). The texts are zero-padded; a text that fills its field has
// no zero byte, so each is read within its own field. All zero when never written.
class FennoColumnValveMap
{
public:
    static constexpr size_t SIZE = 56;
    static constexpr size_t TYPE_LENGTH = 16;
    static constexpr size_t PLACES = 8;
    static constexpr size_t DESCRIPTION_LENGTH = 32;
    using Bytes = std::array<uint8_t, SIZE>;
    using Positions = std::array<uint8_t, PLACES>;

    FennoColumnValveMap() = default;
    // The map of the texts (each cut to its field) and positions; positions are not checked here.
    FennoColumnValveMap(const std::string& valveType, const Positions& positions, const std::string& description);

    // The first place (1 to 8) whose position equals this one, 0 when none does (position 0 or not
    // given to any place).
    static int32_t placeOf(const Positions& positions, uint8_t position);
    // The first place (2 to 8) that takes a non-zero position given to an earlier place, 0 when none.
    static int32_t repeatedPlace(const Positions& positions);

    std::string valveType() const;
    std::string description() const;
    Positions positions() const;

    Bytes& bytes() { return data; }
    const Bytes& bytes() const { return data; }
    bool operator==(const FennoColumnValveMap& other) const = default;

private:
    static constexpr size_t POSITIONS_AT = TYPE_LENGTH;
    static constexpr size_t DESCRIPTION_AT = POSITIONS_AT + PLACES;
    static_assert(DESCRIPTION_AT + DESCRIPTION_LENGTH == SIZE, "the three fields fill the block");

    // The text of the field, up to its first zero byte or its end.
    std::string text(size_t at, size_t length) const;
    void setText(size_t at, size_t length, const std::string& value);

    Bytes data = {};
};

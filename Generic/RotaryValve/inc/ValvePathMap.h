#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

// The forms of a valve's path map, paths 1 to 64 each leading to a position: the 64-byte image kept in
// non-volatile memory (byte i holds the position of path i + 1, 0 for none), the JSON text of "COPA:MAP"
// (arrays "Path" and "Position") and the map itself.
namespace ValvePathMap
{
using Map = std::map<uint8_t, uint8_t>;
using Image = std::array<uint8_t, 64>;
constexpr uint8_t MAX_PATHS = 64;
constexpr uint8_t MAX_POSITION = 16;
// Reply codes of "COPA:MAP".
constexpr uint16_t REPLY_NOT_PARSABLE = 440;
constexpr uint16_t REPLY_BAD_PATH = 441;
constexpr uint16_t REPLY_BAD_POSITION = 442;

// The map of an image; a byte above 16 makes the whole image invalid: the map is empty and the image
// zeroed.
Map fromImage(Image& image);
// Writes the map's paths into image; true when the image changed.
bool toImage(const Map& map, Image& image);
// The JSON text of a map; empty for an empty map.
std::string toText(const Map& map);
// Checks a "COPA:MAP" text against a valve of positionCount positions: 0 and the map, or the reply code.
uint16_t fromText(const std::string& text, uint8_t positionCount, Map& map);
}  // namespace ValvePathMap

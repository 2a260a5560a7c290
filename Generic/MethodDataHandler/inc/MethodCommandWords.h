#pragma once

#include <cstdint>
#include <string>

// The words that the method commands pass: section lists naming what a method holds, and the flag
// words of the error and auto-on methods.
namespace MethodCommandWords
{
constexpr uint32_t FLAG_LOAD = 0x1;
constexpr uint32_t FLAG_ON = 0x2;
constexpr uint32_t FLAG_OFF = 0x4;
constexpr uint32_t FLAG_RUN = 0x8;
constexpr uint32_t FLAG_CAN = 0x10;
constexpr uint32_t FLAG_UNKNOWN = 0x1000;

constexpr const char* DEFAULT_SAVE_SECTIONS = "HOME,TT";
constexpr const char* DEFAULT_LOAD_SECTIONS = "SYS,HOME,TT,COSY";

// Words separated by runs of " :,\t", each "SYS", "HOME", "TT" or "COSY"; a "COSY" followed directly
// by ":" takes the next word as its list name. An empty list is valid.
bool checkSectionList(const std::string& text);
// The bits of the upper-cased words between commas; the first word that is no flag sets FLAG_UNKNOWN
// and ends the parse.
uint32_t parseFlags(const std::string& text);
}  // namespace MethodCommandWords

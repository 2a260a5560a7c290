#include "FracColSyntax.h"

#include "Parser.h"

#include <cstdint>
#include <iterator>

namespace
{
constexpr const char* MAIN = "PelkoFracColMain";
constexpr const char* EVENT_CONTROLLER = "EventController";

// The occupation classes of the commands.
constexpr uint32_t QUERY = 1u << 0;
constexpr uint32_t NON_OFFICIALS = 1u << 10;
constexpr uint32_t CONTROL = 1u << 14;

const SyntaxTableEntry tubingAndServiceList[] = {
    {"OBFC:SERVICE:OFF", 17200, EVENT_CONTROLLER, nullptr, CONTROL},
    {"OBFC:TUBING? <out:String_32>", 17201, MAIN, nullptr, QUERY},
    {"~OBFC:TUBING:IGNORE", 17202, MAIN, nullptr, NON_OFFICIALS},
    {"OBFC:SERVICE:ON", 17203, EVENT_CONTROLLER, nullptr, CONTROL},
};

const SyntaxTableEntry movesList[] = {
    {"OBFC:TO:HOME", 17300, MAIN, nullptr, CONTROL},
    {"OBFC:TO:WASTE", 17301, MAIN, nullptr, CONTROL},
    {"OBFC:TO:PARK", 17302, MAIN, nullptr, CONTROL},
    {"OBFC:TO:POS <inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647>"
     "<inout:Int_0_2147483647>",
     17303, MAIN, nullptr, CONTROL},
};

template <size_t N>
void registerList(const SyntaxTableEntry (&rows)[N])
{
    Parser::registerSyntaxList(static_cast<uint32_t>(N), rows);
}
}  // namespace

void FracColSyntax::registerSyntax()
{
    registerList(tubingAndServiceList);
    registerList(movesList);
}

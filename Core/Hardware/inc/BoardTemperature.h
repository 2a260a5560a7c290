#pragma once

// The temperature of a core's electronics board, from the source its core main registers: one source
// program-wide for the module's own cores (core types 2 and 4), one per block for the hosted slave and
// host cores (types 6 to 8), which may register that they have none. Readers ask for the temperature
// of the core they run in.
//
// Any thread may call every operation; one lock guards the sources (a source runs outside it).
namespace BoardTemperature
{
// Degrees Celsius.
using Source = double (*)();

// The value when there is no temperature.
constexpr double NO_VALUE = -274.0;

// Types 2 and 4: the module's source ("local module without board temperature not allowed" for none,
// "2nd registration" when one is set; it replaces it after the panic). Types 6 to 8: the calling
// block's source, which may be null ("Too many blocks" when 100 blocks have one). Other types:
// "unexpected type".
void registerSource(Source source);
// The calling core's temperature; NO_VALUE without a source ("Block not found" for a host block that
// never registered, "unexpected type" for another core type).
double getTemperature();
// Whether the calling core has a temperature: types 2 and 4 always ("no local board temperature
// registered" first when no source is set), types 6 to 8 when their block registered a source ("block
// not registered" and false for a block that never registered); "unexpected type" and false otherwise.
bool hasTemperature();
// Removes the calling host block's entry; nothing for other cores or a block without entry.
void deregisterSource();
}  // namespace BoardTemperature

/*
 * Offers eight thermal parameters under the numbers 2500 to 2507 to a caller's request and renders
 * the same fields as text.
 */
#include "ThermalSimulationConfig.h"

#include "ParameterAccess.h"

#include <sstream>

const char* ThermalSimulationConfig::name() const
{
    return "Thermal simulation config";
}

bool ThermalSimulationConfig::access(ParameterAccess& request)
{
    request.setRange(2500, 2507);
    // The chain stops at the first offer that returns true; false means that none of the eight
    // did. The last three offers differ from the others by limits of 0.0 to 0.0 and a trailing
    // true.
    return request.offerInt(2500, "ProtectOverTemp", ProtectOverTemp, 0, 1) ||
           request.offerDouble(2501, "ISqrToDeg/SecmAmA", ISqrToDegPerSecmAmA, 2.5e-9, 1.25e-7) ||
           request.offerDouble(2502, "ExpDecayTimeConst", ExpDecayTimeConst, 10.0, 6000.0) ||
           request.offerDouble(2503, "TempThresOverTemp", TempThresOverTemp, 40.0, 90.0) ||
           request.offerDouble(2504, "TempThresNormal", TempThresNormal, 25.0, 60.0) ||
           request.offerDouble(2505, "ISqrToDegPerTick", ISqrToDegPerTick, 0.0, 0.0, true) ||
           request.offerDouble(2506, "ExpDecayTimeConstTicks", ExpDecayTimeConstTicks, 0.0, 0.0, true) ||
           request.offerDouble(2507, "DecayConst", DecayConst, 0.0, 0.0, true);
}

std::string ThermalSimulationConfig::text() const
{
    std::ostringstream out;
    // ISqrToDegPerSec is the label here for the field that access() offers as ISqrToDeg/SecmAmA.
    out << "ProtectOverTemp=" << ProtectOverTemp << ", ISqrToDegPerSec=" << ISqrToDegPerSecmAmA
        << ", ExpDecayTimeConst=" << ExpDecayTimeConst << "\n TempThresOverTemp=" << TempThresOverTemp
        << ", TempThresNormal=" << TempThresNormal << "\n ISqrToDegPerTick=" << ISqrToDegPerTick
        << ", ExpDecayTimeConstTicks=" << ExpDecayTimeConstTicks << ", DecayConst=" << DecayConst;
    return out.str();
}

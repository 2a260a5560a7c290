/*
 * Offers a set of transport parameters by index through one access call and prints them as text
 * with their units. Both methods work on the same members, so the text shows whatever the members
 * hold at the time of the call.
 */
#include "TransportDefaultParams.h"

#include "ParameterAccess.h"

#include <sstream>

const char* TransportDefaultParams::name() const { return "Transport default params"; }

bool TransportDefaultParams::access(ParameterAccess& request)
{
    request.setRange(0, 7);
    // The || chain stops at the first offer that returns true: a request taken at index 2 does not
    // go on to 3 to 7, and false means that no offer was taken. Indices must stay within the range
    // set above.
    return request.offerDouble(0, "PathDynamicYClearance", PathDynamicYClearance, 1000.0, 100000.0) ||
           request.offerDouble(1, "PathDynamicYClearanceBoundaryPointFactorSlope",
                               PathDynamicYClearanceBoundaryPointFactorSlope, 0.01, 1.0) ||
           request.offerDouble(2, "YDropZoneSize", YDropZoneSize, 50.0, 5000.0) ||
           request.offerDouble(3, "YDropZoneSpeed", YDropZoneSpeed, 50.0, 10000.0) ||
           request.offerDouble(4, "YSettlZoneSize", YSettlZoneSize, 50.0, 10000.0) ||
           request.offerDouble(5, "ThetaDropZoneSize", ThetaDropZoneSize, 0.05, 5.0) ||
           request.offerDouble(6, "ThetaDropZoneSpeed", ThetaDropZoneSpeed, 0.05, 10.0) ||
           request.offerDouble(7, "ThetaSettlZoneSize", ThetaSettlZoneSize, 0.05, 10.0);
}

std::string TransportDefaultParams::toString() const
{
    std::ostringstream out;
    out << "PathDynamicYClearance=" << PathDynamicYClearance << "um, PathDynamicYClearanceBoundaryPointFactorSlope="
        << PathDynamicYClearanceBoundaryPointFactorSlope << "1/deg\n"
        << " YDropZoneSize=" << YDropZoneSize << "um, YDropZoneSpeed=" << YDropZoneSpeed
        << "um/sec, YSettlZoneSize" << YSettlZoneSize << "um\n"
        << " ThetaDropZoneSize=" << ThetaDropZoneSize << "deg, ThetaDropZoneSpeed=" << ThetaDropZoneSpeed
        << "deg/sec, ThetaSettlZoneSize" << ThetaSettlZoneSize << "deg";
    return out.str();
}

#include "ContinuousMonitorConfig.h"

#include "ParameterAccess.h"

#include <sstream>

const char* ContinuousMonitorConfig::name() const
{
    return "Continuous monitor config";
}

bool ContinuousMonitorConfig::access(ParameterAccess& request)
{
    request.setRange(2000, 2002);
    return request.offerInt(2000, "PosDevDetectionMode", PosDevDetectionMode, 0, 1) ||
           request.offerDouble(2001, "PosDevTimeout_ms", PosDevTimeout_ms, 50.0, 5000.0) ||
           request.offerInt(2002, "PosDev_CurrentLimit_mA", PosDev_CurrentLimit_mA, 1, 2000);
}

std::string ContinuousMonitorConfig::text() const
{
    std::ostringstream out;
    out << "PosDevDetectionMode=" << PosDevDetectionMode << ", PosDevTimeout_ms=" << PosDevTimeout_ms
        << ", PosDev_CurrentLimit_mA=" << PosDev_CurrentLimit_mA;
    return out.str();
}

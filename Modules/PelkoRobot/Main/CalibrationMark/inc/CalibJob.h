#pragma once

#include "CMRC.h"
#include "CQL.h"
#include "CRESR.h"
#include "CalibCmd.h"
#include "ChangeId.h"
#include "DrawerContainerRef.h"

#include <cstdint>
#include <string>

// A calibration job as the bed configuration manager and the calibration device pass it: the command,
// whose command field is the job type, the id of the job's origin (SI) and the id under which its result
// is stored (SO, a copy of SI at creation), with what the job type carries. A plain value.
struct CalibJob
{
    CalibJob() = default;
    // A plain job: every other field empty or cleared.
    CalibJob(const CalibCmd& command, const ChangeId& SI);
    // A query of a location's levels; the command becomes "Query calib CQL".
    CalibJob(const CalibCmd& command, const DrawerContainerRef& location, double AD, const ChangeId& SI);
    // A domain job (request or execute) with the required MR, HC and RCPE levels.
    CalibJob(const CalibCmd& command, const DrawerContainerRef& location, const CQL& requirement,
             const ChangeId& SI);
    // A configuration job of a domain; the command becomes "Config job".
    CalibJob(const CalibCmd& command, int32_t DT, const std::string& HWN, const CMRC& points, const CRESR& range,
             const ChangeId& SI);

    // "CJDB: <command>,SI=<id>" and what the job type carries: 1 ",HWN=..,DT=..";
    // 2 ",<location>,AD=..,<required>,SO=.."; 3 and 4 ",<location>,<required>,<reached>,SO=..".
    std::string toString() const;
    // toString and, for a job that configures a domain, one line per mark ("CMR[i]=", "CMR_AP[i]=") and
    // "  CRESR[lo]=<lo>, CRESR[hi]=<hi>".
    std::string toFullString() const;

    CalibCmd command;
    ChangeId SI;
    int32_t DT = 0;
    std::string HWN;
    CMRC points;
    CRESR range;
    DrawerContainerRef location;
    double AD = 0.0;
    CQL required;
    CQL reached;
    ChangeId SO;
};

#pragma once

#include "CMRC.h"
#include "ChangeId.h"
#include "RCP.h"
#include "RTP.h"

#include <cstdint>
#include <string>

// One slot of a calibration domain in the calibration store: the reference marks measured for the
// domain, when and with which housing, tool and coordinate parameters, and the id of this data (a record
// replaces a stored one only with a newer id). A new record is empty, with a new id. A plain value.
struct RCSDDB
{
    RCSDDB();

    // The time in seconds since 1970 and its UTC text "%Y-%m-%dT%H-%M-%S" (empty when it cannot be
    // formatted).
    void setTime(uint32_t secondsSince1970);
    // The four counts of measured marks, for the housing open and closed.
    void recount();
    // How many marks measured with this record's housing count: normal and reachable alternative poses.
    int32_t measuredCount() const { return points.countOk(RFCH) + points.countOkAlt(RFCH); }

    // "<prefix>RCSDDB: KB=..,KD=..,Def=<0|1>:" and, when Def, the lines of time, marks, counts, tool and
    // parameters.
    std::string toString(const std::string& prefix) const;

    int32_t KB = 0;
    int32_t KD = 0;
    bool Def = false;
    uint32_t time = 0;
    std::string DT;
    bool RFCH = false;
    CMRC points;
    int32_t CMRS_COH = 0;
    int32_t CMRS_CCH = 0;
    int32_t CMRSAP_COH = 0;
    int32_t CMRSAP_CCH = 0;
    RTP tool;
    RCP rcp;
    ChangeId S;
};

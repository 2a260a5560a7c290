#pragma once

#include <cstdint>

// The gear, current, speed and reference parameters of one axis drive of the robot. Currents in
// milliamperes, speeds and accelerations in the application's units. A plain value.
struct DriveParams
{
    DriveParams() = default;
    DriveParams(int32_t geartype, double gearratio, int32_t turnsense, double refblocksetval,
                double scndblocksetval, double pathchecktolerance, int32_t currentopma, int32_t currentinitma,
                double speedopappunits, double speedinitappunits, double accelopappunits, double idxsrchvltgfact);

    bool operator==(const DriveParams&) const = default;

    int32_t geartype = 0;
    double gearratio = 0.0;
    int32_t turnsense = 0;
    double refblocksetval = 0.0;
    double scndblocksetval = 0.0;
    double pathchecktolerance = 0.0;
    int32_t currentopma = 0;
    int32_t currentinitma = 0;
    double speedopappunits = 0.0;
    double speedinitappunits = 0.0;
    double accelopappunits = 0.0;
    double idxsrchvltgfact = 1.0;
    // Carried with the record; not part of its JSON form.
    int64_t reserved1 = 0;
    int64_t reserved2 = 0;
};

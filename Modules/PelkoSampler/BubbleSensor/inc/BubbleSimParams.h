#pragma once

#include "SimChannelParams.h"

#include <string>
#include <vector>

class MotorLink;

// One point of a simulated trace: the volume (microlitres) from the previous point and the level there.
struct SimPoint
{
    double volumeStep = 0;
    double level = 0;
};

// What the bubble-sensor simulation plays: in mode 0 ("same") both heads follow P1, in mode 1
// ("specific") the second head follows P2; the second head's trace starts the sensor volume distance
// after the first's; VSS is the base level before the first point and after the last.
struct BubbleSimParams
{
    int mode = 0;
    int needleFirst = 1;
    double VSS = 0;
    MotorLink* motorLink = nullptr;
    double sensorVolumeDistance = 500.0;
    std::vector<SimPoint> P1;
    std::vector<SimPoint> P2;
    SimChannelParams CSPN;
    SimChannelParams CSPV;

    // "M=same,VSS=0,P1=0,CSPN(O=500,G=10000,N=100),CSPV(O=500,G=10000,N=100)"
    std::string describeSimParams() const;
};

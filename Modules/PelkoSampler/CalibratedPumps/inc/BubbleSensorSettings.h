#pragma once

#include "BSCP.h"
#include "BubbleChannelParams.h"
#include "NoiseEstimatorParams.h"

#include <string>

// The bubble-sensor settings the pumps device holds and hands to the sensor: the heads' LED intensities,
// the arming of the next metering command, the control parameters, both heads' channel parameters and
// the noise estimator's. A plain value, kept in named registers.
struct BubbleSensorSettings
{
    std::string name;
    double ledNeedle = 0;
    double ledValve = 0;
    bool armed = false;
    BSCP control;
    BubbleChannelParams needle;
    BubbleChannelParams valve;
    NoiseEstimatorParams noise;
    bool modified = false;

    // "LIN=0,LIV=0,AP=0,CPN(...),CPV(...),NE(...)", with the control's short text after AP when armed.
    std::string toString() const;
};

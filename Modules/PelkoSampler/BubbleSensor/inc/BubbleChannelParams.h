#pragma once

#include <string>

// The parameters of one bubble-sensor head: averaging window AWSS (ms), minimum edge threshold EDTS
// (counts), window distance EDWL (ms) and the polarity flag EI, which swaps rising and falling.
struct BubbleChannelParams
{
    double AWSS = 50;
    double EDTS = 0;
    double EDWL = 100;
    bool EI = false;

    // The values clamped to their ranges: AWSS and EDWL to [0, 1000], EDTS to [0, 65535].
    BubbleChannelParams normalised() const;
    // "AWSS=50,EDTS=0,EDWL=100,EI=0"
    std::string toString() const;
};

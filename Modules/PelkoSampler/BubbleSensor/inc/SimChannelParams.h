#pragma once

#include <string>

// How a simulated head turns its trace level into counts: gain G (counts per level unit), offset O
// (counts at level 0) and the standard deviation N of its noise (counts).
struct SimChannelParams
{
    double G = 10000.0;
    double O = 500.0;
    double N = 100.0;

    // A gain of 0 or less becomes 1, a negative offset or noise 0.
    SimChannelParams normalised() const;
    // "O=500,G=10000,N=100"
    std::string toString() const;
};

#pragma once

#include "BubbleSimParams.h"

#include <string>

// The bubble-sensor simulation settings the pumps device holds, kept in named registers.
struct BubbleSensorSimSettings
{
    std::string name;
    BubbleSimParams params;
    bool modified = false;
};

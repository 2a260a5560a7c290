#pragma once

#include <cstdint>

#include "FractionCollectionHWIFSig.h"

// Feedback of the fraction collection to its bed-configuration partner, past the request queue. Message
// type 0 announces the process of the fraction collection (pid; the module main sends it to the robot);
// 1 sets the fill volume of one position; 2 all positions were emptied; 3 a tray, 4 a tray and rack, 5 a
// tray, rack and unit, 6 one position was emptied. Only the thread that holds it touches it.
class FractionConfigFeedBack : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionConfigFeedBack)

public:
    static constexpr int32_t ANNOUNCE_PID = 0;
    static constexpr int32_t SET_FILL_VOLUME = 1;

    // Announces pid.
    explicit FractionConfigFeedBack(int32_t pid);
    FractionConfigFeedBack(int32_t messageType, int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t col,
                           double fillVolume);
    ~FractionConfigFeedBack() override;

    int32_t messageType;
    int32_t pid;
    int32_t tray = 0;
    int32_t rack = 0;
    int32_t unit = 0;
    int32_t row = 0;
    int32_t col = 0;
    double fillVolume = 0.0;
};

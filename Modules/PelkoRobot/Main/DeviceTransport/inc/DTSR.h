#pragma once

#include "CTALP.h"

#include <cstdint>
#include <memory>
#include <string>

class RobotCoordinateTranslation_Base;

// The status record of a finished top-level transport job (or of a drive report): the job, whether the
// transport is operating and fully initialised, whether the position it reached is a valid location,
// its move cookie, the destination and position translations and the reply. Copies clone the
// translations. A plain value owned by its holder.
class DTSR
{
public:
    DTSR();
    DTSR(const DTSR& other);
    DTSR& operator=(const DTSR& other);
    ~DTSR();

    // "UJTID=<n>,OS=<n>,I=<n>,AVTP=<n>,TMC=<cookie>", the lines "Last job=" and "CurrPos=" with the
    // translations when present, then the line "RC=<n>".
    std::string toString() const;

    // The record takes a clone of the translation; null leaves it without one.
    void setLastJob(const RobotCoordinateTranslation_Base* translation);
    void setCurrPos(const RobotCoordinateTranslation_Base* translation);

    uint32_t UJTID = 0;
    uint8_t OS = 0;
    uint8_t I = 0;
    uint8_t AVTP = 0;
    CTALP TMC;
    std::unique_ptr<RobotCoordinateTranslation_Base> LastJob;
    std::unique_ptr<RobotCoordinateTranslation_Base> CurrPos;
    int32_t RC = 0;
};

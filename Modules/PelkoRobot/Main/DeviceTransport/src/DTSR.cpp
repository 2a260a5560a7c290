/*
 * Holds the status record that the transport fills when a job ends or a drive reports, and sends
 * to its subscribers. The record owns its two translations, so copies are deep and can outlive the
 * job they describe.
 */
#include "DTSR.h"

#include "RobotCoordinateTranslation_Base.h"

namespace
{
// A null translation stays null, which in a record means that the position is absent.
std::unique_ptr<RobotCoordinateTranslation_Base> CloneOf(const RobotCoordinateTranslation_Base* translation)
{
    return std::unique_ptr<RobotCoordinateTranslation_Base>(translation != nullptr ? translation->clone() : nullptr);
}
}  // namespace

DTSR::DTSR() = default;

DTSR::DTSR(const DTSR& other)
    : UJTID(other.UJTID), OS(other.OS), I(other.I), AVTP(other.AVTP), TMC(other.TMC), LastJob(CloneOf(other.LastJob.get())),
      CurrPos(CloneOf(other.CurrPos.get())), RC(other.RC)
{
}

DTSR& DTSR::operator=(const DTSR& other)
{
    if (this == &other)
        return *this;
    UJTID = other.UJTID;
    OS = other.OS;
    I = other.I;
    AVTP = other.AVTP;
    TMC = other.TMC;
    LastJob = CloneOf(other.LastJob.get());
    CurrPos = CloneOf(other.CurrPos.get());
    RC = other.RC;
    return *this;
}

DTSR::~DTSR() = default;

// The argument is cloned and stays with the caller; null clears the field.
void DTSR::setLastJob(const RobotCoordinateTranslation_Base* translation) { LastJob = CloneOf(translation); }

void DTSR::setCurrPos(const RobotCoordinateTranslation_Base* translation) { CurrPos = CloneOf(translation); }

// The two positions get a line of their own only when they are set.
std::string DTSR::toString() const
{
    std::string text = "UJTID=" + std::to_string(UJTID) + ",OS=" + std::to_string(OS) + ",I=" + std::to_string(I) +
                       ",AVTP=" + std::to_string(AVTP) + ",TMC=" + TMC.toString();
    if (LastJob)
        text += "\nLast job=" + LastJob->toStringWithParams("");
    if (CurrPos)
        text += "\nCurrPos=" + CurrPos->toStringWithParams("");
    return text + "\nRC=" + std::to_string(RC);
}

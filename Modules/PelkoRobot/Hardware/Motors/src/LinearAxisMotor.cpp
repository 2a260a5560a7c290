/*
 * Gives a motor axis that runs in um its unit conversions and its motion settings, which live in
 * registry entries. The conversions pass the axis's countsPerUm to the shared functions, while
 * positions are left to the axis classes built on this one. Construction applies the entries once,
 * and a tag event applies them again after the controller setup. Setters change the entry and the
 * motor together, getters read the entry.
 */
#include "LinearAxisMotor.h"

#include "LinearAxisConversions.h"
#include "MotorRegistrySettings.h"

LinearAxisMotor::LinearAxisMotor(int32_t axisNumber, const char* name, uint32_t registerBaseA,
                                 uint32_t registerBaseB, int32_t ownerPid, double periodMs, int32_t errorParameter,
                                 TraceScope& scope, const char* traceIdentity, double countsPerUm,
                                 const MotorRegistrySettings& settings)
    : PelkoBLDCMotor(axisNumber, axisNumber + 1, name, registerBaseA, registerBaseB, ownerPid, periodMs,
                     errorParameter),
      countsPerUm(countsPerUm),
      entries(settings)
{
    setTraceIdentity(scope, traceIdentity);
    // Virtual calls made from here do not reach the overrides of a derived axis, which is not
    // constructed yet.
    entries.applyTo(*this);
}

void LinearAxisMotor::onTagEvent(TagEventSig* signal)
{
    PelkoBLDCMotor::onTagEvent(signal);
    setUpController();
    // The entries follow the base handling and the setup, so their current, speeds and
    // acceleration are applied last.
    entries.applyTo(*this);
}

const char* LinearAxisMotor::positionUnit() const { return "um"; }
const char* LinearAxisMotor::speedUnit() const { return "um/s"; }
double LinearAxisMotor::speedToCounts(double speed) const { return LinearAxisConversions::speedToCounts(countsPerUm, speed); }
double LinearAxisMotor::countsToSpeed(double counts) const { return LinearAxisConversions::countsToSpeed(countsPerUm, counts); }
const char* LinearAxisMotor::accUnit() const { return "um/s^2"; }
double LinearAxisMotor::accToCounts(double acc) const { return LinearAxisConversions::accToCounts(countsPerUm, acc); }
double LinearAxisMotor::countsToAcc(double counts) const { return LinearAxisConversions::countsToAcc(countsPerUm, counts); }
void LinearAxisMotor::onModuleSetup() {}

// The setting is in mm/s, while speedToCounts takes um/s.
void LinearAxisMotor::setSpeedSetting(int32_t speed) { entries.changeSpeed(*this, speed); }
int32_t LinearAxisMotor::getSpeedSetting() const { return MotorRegistrySettings::readInt(entries.speed); }
void LinearAxisMotor::setCurrentSetting(int32_t current) { entries.changeCurrent(*this, current); }
int32_t LinearAxisMotor::getCurrentSetting() const { return MotorRegistrySettings::readInt(entries.current); }

#pragma once

#include <cstdint>
#include <string>

class OLStepperMotorAction;

// The record of the valve's last move: the pod angles before, aimed at and reached, what the finished
// drive action reports, the speed of the move, and the line it is written as: the description, then
// "," and the values in the column order "ANo,ANs,ANc,STo,STc,STDe,STDc,Flag,Time,Deg/s". A plain value.
struct InjectionValveMoveRecord
{
    // The column line of the moves' buffer.
    static constexpr const char* COLUMNS = "Txt,ANo,ANs,ANc,STo,STc,STDe,STDc,Flag,Time,Deg/s";

    // Takes the angles and the drive action's report; the speed is 0 for a move that took no time.
    void fill(double previousPodAngle, double targetPodAngle, double podAngle, const OLStepperMotorAction& drive);
    // Makes the line of the record with the description and keeps both.
    const std::string& write(const std::string& text);

    std::string description;
    double previousAngle = 0.0;
    double targetAngle = 0.0;
    double currentAngle = 0.0;
    int32_t startPosition = 0;
    int32_t finalCounts = 0;
    int32_t targetDistance = 0;
    int32_t movedDistance = 0;
    int32_t flags = 0;
    int32_t timeMs = 0;
    double degreesPerSecond = 0.0;
    // Empty before the first move.
    std::string line;
};

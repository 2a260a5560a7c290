/*
 * Keeps the figures of one move and turns them into a comma-separated line. fill must come before
 * write, which adds the text and formats what was stored.
 */
#include "InjectionValveMoveRecord.h"

#include "DefaultFloatText.h"
#include "OLStepperMotorAction.h"

#include <cmath>

void InjectionValveMoveRecord::fill(double previousPodAngle, double targetPodAngle, double podAngle,
                                    const OLStepperMotorAction& drive)
{
    previousAngle = previousPodAngle;
    targetAngle = targetPodAngle;
    currentAngle = podAngle;
    startPosition = drive.startPosition;
    finalCounts = drive.encoder;
    targetDistance = drive.targetDistance;
    movedDistance = drive.movedDistance;
    flags = static_cast<int32_t>(drive.resultFlags);
    // 30 degrees in 200 ms give 150 degrees per second.
    timeMs = drive.moveTime;
    // A move of no length or one that failed at once took no time: its speed is 0, not a division by 0.
    degreesPerSecond = timeMs > 0 ? std::fabs(currentAngle - previousAngle) * 1000.0 / timeMs : 0.0;
}

const std::string& InjectionValveMoveRecord::write(const std::string& text)
{
    description = text;
    line = description;
    // Fixed column order: text, three angles, six integers, speed.
    for (const double angle : {previousAngle, targetAngle, currentAngle})
        line += "," + DefaultFloatText(angle);
    for (const int32_t value : {startPosition, finalCounts, targetDistance, movedDistance, flags, timeMs})
        line += "," + std::to_string(value);
    line += "," + DefaultFloatText(degreesPerSecond);
    // The reference points to the member, so the next write changes what it shows.
    return line;
}

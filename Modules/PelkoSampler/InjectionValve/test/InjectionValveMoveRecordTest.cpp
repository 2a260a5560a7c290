/*
 * Checks the comma-separated line that a move record builds from three angles and a finished drive
 * action. fill() takes the values over and write() puts the description in front, returns the line
 * and also keeps it in the record. Column order and number format are part of the expected text,
 * so changing either breaks these cases.
 */
#include "InjectionValveMoveRecord.h"
#include "OLStepperMotorAction.h"

#include <gtest/gtest.h>

namespace
{
// What a finished drive move reports.
void Report(OLStepperMotorAction& drive, int32_t encoder, uint32_t flags, int32_t timeMs)
{
    // The position and distance values all differ, so two swapped columns would show in the line.
    drive.startPosition = -10;
    drive.encoder = encoder;
    drive.targetDistance = 267;
    drive.movedDistance = 266;
    drive.resultFlags = flags;
    drive.moveTime = timeMs;
}

TEST(InjectionValveMoveRecordTest, TheLineHoldsTheAnglesTheDrivesReportAndTheSpeed)
{
    // The last column is the distance from the previous to the current angle, not to the target,
    // divided by the time: 30.0234 degrees in 0.1 s is 300.234. It has no sign: from 59.4 to -30.6
    // is 90 degrees, in 0.45 s 200.
    const struct
    {
        const char* name;
        double previous;
        double target;
        double current;
        uint32_t flags;
        int32_t timeMs;
        const char* line;
    } cases[] = {
        {"a move of 30 degrees in 100 ms", 0.0, 30.0, 30.0234, OLStepperMotorAction::RES_FL_ARRIVED, 100,
         "move to 'ANALYTICAL:MAINPASS',0,30,30.0234,-10,4272,267,266,2,100,300.234"},
        // No time: the speed is 0, neither infinite nor not a number.
        {"a move of no length", 30.0, 30.0, 30.0, OLStepperMotorAction::RES_FL_ARRIVED, 0,
         "move to 'ANALYTICAL:MAINPASS',30,30,30,-10,4272,267,266,2,0,0"},
        {"a move that failed at once", 0.0, 30.0, -27.5, OLStepperMotorAction::RES_FL_ERROR, 0,
         "move to 'ANALYTICAL:MAINPASS',0,30,-27.5,-10,4272,267,266,134217728,0,0"},
        {"backwards", 59.4, -30.6, -30.6, OLStepperMotorAction::RES_FL_ARRIVED, 450,
         "move to 'ANALYTICAL:MAINPASS',59.4,-30.6,-30.6,-10,4272,267,266,2,450,200"},
    };
    for (const auto& each : cases)
    {
        OLStepperMotorAction drive(5, OLStepperMotorAction::MOVE_ABSOLUTE, 4272);
        Report(drive, 4272, each.flags, each.timeMs);
        InjectionValveMoveRecord record;
        record.fill(each.previous, each.target, each.current, drive);
        EXPECT_EQ(record.write("move to 'ANALYTICAL:MAINPASS'"), each.line) << each.name;
        EXPECT_EQ(record.line, each.line) << each.name;
    }
}
}  // namespace

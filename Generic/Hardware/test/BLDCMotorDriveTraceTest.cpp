/*
 * Runs one drive, named Y, against a test FPGA and compares the trace lines it writes. A trace
 * block switches the scopes by text commands and collects the lines of each call. The mode change
 * is checked first, then that scope is cleared so that the per-tick lines of the drive's own scope
 * stand alone.
 */
#include "BLDCTestSupport.h"
#include "TestFpga.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using D = BLDCMotorDrive;
using Lines = std::vector<std::string>;
}

TEST(BLDCMotorDriveTrace, ModeChangesAndMonitorChangesAreTracedUnderTheirScopes)
{
    TraceServerFixture server;
    TraceTestBlock block("BLDCTraceBlock");
    TestFpga fpga;
    BLDCMotorTag tag(&fpga.fpga, BLDCAxisRegisters::MOTOR_BASE, 1, 0);
    auto drive = MakeBLDCDrive("Y", 0, &tag, 5.0);
    block.Command("set BLDCMotorDriveSetMode stream");

    // The limits are first written as 0 and 2340, ahead of the mode word; the 1280 and 4330 passed
    // in reach those two registers in the last line. Comparing whole vectors fixes this order too.
    EXPECT_EQ((Lines{"BLDC (Y): set dataSpdLimit[0x4002103c] = 0",
                     "BLDC (Y): set dataAccLimit[0x4002104c] = 2340",
                     "BLDC (Y): set mode[0x40021018] 'POSITION'(11), 100, 1280, 4330",
                     "BLDC (Y): drive status [0x40022000] = 1 -> ENABLED",
                     "BLDC (Y): PC: immediately change of mode",
                     "BLDC (Y): MODE_POSITION pos:[0x40021084] = 100, spd:[0x4002103c] = 1280, "
                     "acc:[0x4002104c] = 4330"}),
              block.RunAndCollect([&] { drive->setMode(D::POSITION, 100, 1280, 4330); }));
    // The variant for interrupt context writes no stream lines.
    EXPECT_EQ(Lines{}, block.RunAndCollect([&] { drive->setModeIRQ(D::RUN, 1, 2, 3); }));

    // The per-tick lines are category 2 of the drive's own scope; an unchanged word is not traced again.
    block.Command("clear BLDCMotorDriveSetMode all");
    block.Command("set BLDCMotorDrive stream level 2");
    const auto tick = [&] {
        int32_t pos = 0, status = 0, ia = 0, ib = 0;
        D::HardwareStatus hardware;
        drive->readHardwareStatus(pos, status, hardware, ia, ib);
        drive->update(pos, status, hardware, ia, ib, 25.0);
    };
    // moveTo gives the first two lines and the ticks the other two: the second tick meets the same
    // words as the first and adds nothing.
    const Lines lines = block.RunAndCollect([&] {
        drive->moveTo(1000, 1.0, 500, TransientMonitorConfig());
        tick();
        tick();
    });
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("BLDC (Y): MOVETO: pos=1000cnts, countsPerMs=1cnts/ms, current_mA=500mA", lines[0]);
    EXPECT_EQ(0u, lines[1].find("BLDC (Y): trans-monitor setup: ExpectBlocking=0, DropZoneSize_cnts=40,"));
    EXPECT_EQ("BLDC (Y): ElapsedTicks=    1: move|", lines[2]);
    EXPECT_EQ("BLDC (Y): Cont.  mon= NoIdx|ON|posmode|moving|", lines[3]);
}

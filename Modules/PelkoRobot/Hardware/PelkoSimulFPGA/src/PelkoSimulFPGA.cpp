#include "PelkoSimulFPGA.h"

#include "Assertion.h"
#include "FPGADriver.h"
#include "HardwareConstants.h"
#include "InterruptController.h"
#include "OLStepperEncDrive.h"
#include "Rational.h"
#include "Trace.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace
{
TraceScope bldcMoveScope("PelkoSimulFPGABLDCMove");
TraceScope moveEndScope("PelkoSimulFPGAMoveEnd");
TraceScope olsMoveScope("PelkoSimulFPGAOLSMove");
TraceScope cbrMoveScope("PelkoSimulFPGACBRMove");

std::atomic<PelkoSimulFPGA*> theInstance{nullptr};
// Class-wide and touched by the ticks only: whether the initial image was written, and the divider
// that lets four ticks of five run the axis pass.
bool initialised = false;
uint32_t divider = 0;

constexpr uint32_t DIVIDER_ADD = 4;
constexpr uint32_t DIVIDER_LIMIT = 5;
constexpr int32_t MINIMUM_STEP = 21;
// The ramp ticks (50 us each) in the 4 ms of travel a pass stands for.
constexpr int64_t RAMP_TICKS_PER_PASS = 80;

// The stepper's encoder status: the index-seen bit and the index counter in the low byte.
constexpr uint32_t INDEX_SEEN = 0x8000;
constexpr uint32_t INDEX_COUNTER = 0xFF;

// Register blocks of the steppers zeroed by the initial image, besides the pump angle.
constexpr uint32_t PRECISION_PUMP_BLOCK = 0x40020900;
constexpr uint32_t HIGH_FLOW_PUMP_BLOCK = 0x40020B00;
constexpr uint32_t INJECTION_VALVE_BLOCK = 0x40020800;
// Written 16 bits wide at start: a board register nothing here reads.
constexpr uint32_t BOARD_SETUP_REGISTER = 0x40000206;
constexpr uint16_t BOARD_SETUP_VALUE = 0xA314;

// value units times counts per unit, truncated towards zero.
int32_t toCounts(double value, const Rational& countsPerUnit)
{
    return static_cast<int32_t>(countsPerUnit.ToDouble() * value);
}

// from moved by at most step towards goal, not beyond it (in 64 bits: any two register values).
int32_t approach(int32_t from, int32_t goal, int32_t step)
{
    const int64_t distance = int64_t{goal} - from;
    if (distance > step)
        return static_cast<int32_t>(int64_t{from} + step);
    if (distance < -int64_t{step})
        return static_cast<int32_t>(int64_t{from} - step);
    return goal;
}

int32_t readSigned(FPGADriver& fpga, uint32_t address)
{
    return static_cast<int32_t>(fpga.GetRegister32(address));
}

void writeSigned(FPGADriver& fpga, uint32_t address, int32_t value)
{
    (void)fpga.SetRegister32(address, static_cast<uint32_t>(value));
}
}  // namespace

PelkoSimulFPGA::PelkoSimulFPGA()
{
    PelkoSimulFPGA* none = nullptr;
    if (!theInstance.compare_exchange_strong(none, this))
        PANIC("VxSamplerSimulFPGA");
}

PelkoSimulFPGA::~PelkoSimulFPGA()
{
    PelkoSimulFPGA* self = this;
    (void)theInstance.compare_exchange_strong(self, nullptr);
}

PelkoSimulFPGA* PelkoSimulFPGA::instance()
{
    return theInstance.load();
}

PelkoSimulFPGA::Limits PelkoSimulFPGA::thetaLimits()
{
    return {toCounts(-373.0, HardwareConstants::THETA_COUNTS_PER_DEG),
            toCounts(13.0, HardwareConstants::THETA_COUNTS_PER_DEG)};
}

PelkoSimulFPGA::Limits PelkoSimulFPGA::yLimits()
{
    return {toCounts(-323200.0, HardwareConstants::Y_COUNTS_PER_UM), 0};
}

PelkoSimulFPGA::Limits PelkoSimulFPGA::zLimits()
{
    return {-toCounts(HardwareConstants::Z_TRAVEL_UM, HardwareConstants::Z_COUNTS_PER_UM),
            toCounts(8000.0, HardwareConstants::Z_COUNTS_PER_UM)};
}

int32_t PelkoSimulFPGA::stepSize(uint32_t speed)
{
    const auto step = static_cast<int32_t>(4 * ((speed * 20u) >> 8));
    return step > MINIMUM_STEP ? step : MINIMUM_STEP;
}

int32_t PelkoSimulFPGA::rampStepSize(uint32_t speed)
{
    const int64_t step = std::min<int64_t>(int64_t{speed} * RAMP_TICKS_PER_PASS, std::numeric_limits<int32_t>::max());
    return step > MINIMUM_STEP ? static_cast<int32_t>(step) : MINIMUM_STEP;
}

void PelkoSimulFPGA::resetClassStateForTest()
{
    initialised = false;
    divider = 0;
}

void PelkoSimulFPGA::initialise()
{
    fpga = FPGADriver::instance();
    const Limits theta = thetaLimits();
    const Limits y = yLimits();
    const Limits z = zLimits();
    thetaLower = theta.lower;
    thetaUpper = theta.upper;
    yUpper = y.upper;
    yLower = y.lower;
    zLower = z.lower;
    zUpper = z.upper;
}

void PelkoSimulFPGA::writeInitialImage()
{
    FPGADriver& registers = *fpga;
    (void)registers.SetRegister32(CBR_CONTROL, 0);
    for (uint32_t address : {THETA_CONTROLLER_BLOCK + CONTROLLER_STATE, THETA_CONTROLLER_BLOCK + POSITION_ECHO_1,
                             THETA_MOTOR_BLOCK + ACTUAL, THETA_MOTOR_BLOCK + TARGET})
        writeSigned(registers, address, 0);
    // Y starts half-way down its travel, Z just above zero; their targets where they stand.
    writeSigned(registers, Y_CONTROLLER_BLOCK + CONTROLLER_STATE, 0);
    for (uint32_t address : {Y_CONTROLLER_BLOCK + POSITION_ECHO_1, Y_MOTOR_BLOCK + ACTUAL, Y_MOTOR_BLOCK + TARGET})
        writeSigned(registers, address, yLower / 2);
    writeSigned(registers, Z_CONTROLLER_BLOCK + CONTROLLER_STATE, 0);
    for (uint32_t address : {Z_CONTROLLER_BLOCK + POSITION_ECHO_1, Z_MOTOR_BLOCK + ACTUAL, Z_MOTOR_BLOCK + TARGET})
        writeSigned(registers, address, 70);
    for (uint32_t offset : {0x08u, 0x0Cu, 0x04u, 0x14u, 0x00u})
        writeSigned(registers, PRECISION_PUMP_BLOCK + offset, 0);
    writeSigned(registers, PUMP_ANGLE, 0);
    (void)registers.SetRegister32(PUMP_ANGLE_STATUS, INDEX_SEEN);
    for (uint32_t offset : {0x04u, 0x0Cu, 0x04u, 0x14u, 0x00u})
        writeSigned(registers, HIGH_FLOW_PUMP_BLOCK + offset, 0);
    for (uint32_t offset : {0x08u, 0x0Cu, 0x04u, 0x14u, 0x00u})
        writeSigned(registers, INJECTION_VALVE_BLOCK + offset, 0);
    (void)registers.SetRegister(BOARD_SETUP_REGISTER, BOARD_SETUP_VALUE);
}

void PelkoSimulFPGA::tick()
{
    if (!initialised)
    {
        initialise();
        writeInitialImage();
        initialised = true;
    }
    else if (fpga == nullptr)
    {
        // A later instance of the same run: the image stays as the first one left it.
        initialise();
    }

    divider += DIVIDER_ADD;
    if (divider > DIVIDER_LIMIT)
    {
        divider -= DIVIDER_LIMIT;
        stepCombinedRamp();
        if (!followCombinedRamp(THETA_MOTOR_BLOCK, THETA_CONTROLLER_BLOCK, thetaLower, thetaUpper))
            stepAxis(THETA_MOTOR_BLOCK, THETA_CONTROLLER_BLOCK, thetaLower, thetaUpper);
        if (!followCombinedRamp(Y_MOTOR_BLOCK, Y_CONTROLLER_BLOCK, yLower, yUpper))
            stepAxis(Y_MOTOR_BLOCK, Y_CONTROLLER_BLOCK, yLower, yUpper);
        if (!followCombinedRamp(Z_MOTOR_BLOCK, Z_CONTROLLER_BLOCK, zLower, zUpper))
            stepAxis(Z_MOTOR_BLOCK, Z_CONTROLLER_BLOCK, zLower, zUpper);
        (void)InterruptController::requestInterrupt(AXIS_PASS_INTERRUPT, 0);
    }

    // The drives are visited at each tick while their registry holds them: a drive that goes with its core
    // (a stop and start in one run) is not stepped after it went, and the one made again is found.
    OLStepperEncDrive::visitByNames(steppers, [this](OLStepperEncDrive* const* drives) {
        if (OLStepperEncDrive* valve = drives[0])
            stepStepper(*valve);
        if (OLStepperEncDrive* precision = drives[1])
        {
            stepStepper(*precision);
            pumpAngle = precision->readEncoder();
            writeSigned(*fpga, PUMP_ANGLE, pumpAngle.Value());
        }
        if (OLStepperEncDrive* highFlow = drives[2])
            (void)highFlow->simulateStep();
    });
}

void PelkoSimulFPGA::stepCombinedRamp()
{
    FPGADriver& registers = *fpga;
    const uint32_t control = registers.GetRegister32(CBR_CONTROL);
    if ((control & (CBR_HOLD_1 | CBR_HOLD_2)) != 0 || (control & CBR_RUNNING) == 0)
        return;
    const int32_t end = readSigned(registers, CBR_END);
    const int32_t position = readSigned(registers, CBR_POSITION);
    if (position == end)
        return;
    const int32_t next = approach(position, end, rampStepSize(registers.GetRegister32(CBR_SPEED)));
    writeSigned(registers, CBR_POSITION, next);
    if (next == end)
        (void)registers.ModifyRegister32(CBR_CONTROL, CBR_RUNNING, 0);  // the ramp has ended
}

bool PelkoSimulFPGA::followCombinedRamp(uint32_t motorBlock, uint32_t controllerBlock, int32_t lower, int32_t upper)
{
    TRACE_FLOW(bldcMoveScope);
    FPGADriver& registers = *fpga;
    if ((registers.GetRegister32(motorBlock + MODE) & 0x7FFF) != MODE_COMBINED_RAMP)
        return false;
    const int32_t actual = readSigned(registers, motorBlock + ACTUAL);
    const int32_t end = readSigned(registers, controllerBlock + RAMP_END);
    if (actual != end)
    {
        // The ramp end is the goal, not the target; the travel limits hold here too, as the mechanics
        // stop the axis at its end of travel whatever ramp it is given.
        const int32_t next =
            std::clamp(approach(actual, end, stepSize(registers.GetRegister32(motorBlock + SPEED))), lower, upper);
        writeSigned(registers, motorBlock + ACTUAL, next);
        writeSigned(registers, motorBlock + TARGET, next);
        writeSigned(registers, controllerBlock + POSITION_ECHO_2, next);
        writeSigned(registers, controllerBlock + POSITION_ECHO_1, next);
    }
    return true;
}

void PelkoSimulFPGA::stepAxis(uint32_t motorBlock, uint32_t controllerBlock, int32_t lower, int32_t upper)
{
    TRACE_FLOW(bldcMoveScope);
    FPGADriver& registers = *fpga;
    const int32_t actual = readSigned(registers, motorBlock + ACTUAL);
    const int32_t target = readSigned(registers, motorBlock + TARGET);
    const uint32_t state = registers.GetRegister32(controllerBlock + CONTROLLER_STATE);
    const uint32_t speed = registers.GetRegister32(motorBlock + SPEED);
    if ((state & 0xF) != POSITION_CONTROL)
        return;
    // One step towards the target, stopping at the target or at the travel limit, whichever comes first:
    // a target beyond the limit leaves the axis standing at the limit, and the drive finds the target
    // missed; a step that would pass a target inside the travel ends on the target, never beyond it.
    // In 64 bits, so that a step near the ends of the 32-bit range cannot wrap.
    int64_t next = actual;
    if (target > actual)
        next = std::min({int64_t{actual} + stepSize(speed), int64_t{target}, int64_t{upper}});
    else if (target < actual)
        next = std::max({int64_t{actual} - stepSize(speed), int64_t{target}, int64_t{lower}});
    writeSigned(registers, motorBlock + ACTUAL, static_cast<int32_t>(next));
    TRACE_FLOW(moveEndScope);
}

void PelkoSimulFPGA::stepStepper(OLStepperEncDrive& drive)
{
    TRACE_FLOW(olsMoveScope);
    (void)drive.simulateTick();
    // The index is seen again at every tick after the firmware cleared its bit; the counter stops at 255.
    const uint32_t status = drive.readStatus();
    if ((status & INDEX_SEEN) != 0)
        return;
    const uint32_t counter = status & INDEX_COUNTER;
    drive.modifyStatus(INDEX_COUNTER, INDEX_SEEN | (counter == INDEX_COUNTER ? counter : counter + 1));
}

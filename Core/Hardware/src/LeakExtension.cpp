/*
 * Drives a leak sensor board through FPGA registers and builds the sensor objects that stand for
 * it. Each sensor gets callbacks for temperature, current and power, so it never touches the
 * registers through this code itself. The callbacks and the status poll share one Board record:
 * switching the power on is what lets polling begin, and the poll's error count decides whether a
 * current is still read. The record holds plain pointers to the sensors, so an owner must release
 * a sensor here before deleting it.
 */
#include "LeakExtension.h"

#include "Assertion.h"
#include "BoardTemperature.h"
#include "EventController.h"
#include "FPGADriver.h"
#include "InitSignal.h"
#include "LeakSensor.h"
#include "LeakSensorMaker.h"
#include "OSUtilProcessInfo.h"
#include "ServiceSlot.h"

#include <string>

namespace
{
constexpr uint32_t FAULT_BITS = 0x10C;
constexpr uint32_t ALARM_BIT = 0x200;
constexpr uint32_t FIRST_PLUG_BIT = 0x10;
constexpr uint32_t POWER_ON_BITS = 0x3;
constexpr uint32_t POWER_OFF_MASK = 0xFFFFFFFD;
constexpr uint32_t FAULTY_POLLS = 10;
constexpr double CONVERTER_FULL_SCALE = 65535.0;
constexpr double CONVERTER_VOLTS = 1.024;
constexpr double SHUNT_OHMS = 10.0;

// The board's state, for the whole program.
struct Board
{
    LeakSensor* sensors[LeakExtension::SENSOR_COUNT] = {};
    bool detected[LeakExtension::SENSOR_COUNT] = {};
    bool powered = false;
    uint32_t errorCount = 0;
};

Board& board()
{
    static Board state;
    return state;
}

double ptcCurrent(uint32_t n)
{
    // From the tenth faulty poll in a row the register is not read and the current counts as 0,
    // until a poll without fault bits resets the count.
    if (board().errorCount >= FAULTY_POLLS)
        return 0.0;
    const uint32_t count = FPGADriver::instance()->GetRegister32(LeakExtension::FIRST_CURRENT_REGISTER + 4 * n);
    // A count of 32768 is about 0.512 V, which over 10 ohms gives about 0.0512 A.
    return count / CONVERTER_FULL_SCALE * CONVERTER_VOLTS / SHUNT_OHMS;
}

// The one power switch of the four sensors.
void powerSwitch(bool on)
{
    if (on)
    {
        (void)FPGADriver::instance()->OrToRegister32(LeakExtension::STATUS_REGISTER, POWER_ON_BITS);
        board().powered = true;
    }
    else
        (void)FPGADriver::instance()->AndToRegister32(LeakExtension::STATUS_REGISTER, POWER_OFF_MASK);
}
}  // namespace

LeakSensor* LeakExtension::create(uint32_t n)
{
    LeakSensorMaker* maker = ServiceSlot<LeakSensorMaker>::Get();
    if (n >= SENSOR_COUNT)
    {
        PANIC("LeakExtension, invalid sensor id!");
        return nullptr;
    }
    if (maker == nullptr)
        return nullptr;
    LeakSensor* sensor = maker->makeSensor([] { return BoardTemperature::getTemperature(); },
                                           [n] { return ptcCurrent(n); }, &powerSwitch);
    sensor->setName("Dqn" + std::to_string(n + 1));
    // The sensor is made after the program's own start phases, so phases 3 to 6 are run here at
    // once; phase 6 marks it started.
    for (int32_t phase = 3; phase <= 6; ++phase)
    {
        auto* init = new InitSignal(OSUtil::GetCurrentBlock(), phase);
        sensor->initHandler(*init);
        init->free();
    }
    board().sensors[n] = sensor;
    return sensor;
}

void LeakExtension::pollStatus()
{
    Board& state = board();
    if (!state.powered)
        return;
    FPGADriver* fpga = FPGADriver::instance();
    const uint32_t status = fpga->GetRegister32(STATUS_REGISTER);
    if ((status & FAULT_BITS) != 0)
    {
        // Only faults in consecutive polls add up. The tenth sends the trigger, and so does each
        // faulty poll after it.
        if (++state.errorCount >= FAULTY_POLLS)
            EventController::sendTrigger(TRIGGER_BOARD_FAULT);
        (void)fpga->AndToRegister32(STATUS_REGISTER, ~FAULT_BITS);
    }
    else
        state.errorCount = 0;
    if ((status & ALARM_BIT) != 0)
        EventController::sendTrigger(TRIGGER_BOARD_ALARM);
    LeakSensorMaker* maker = ServiceSlot<LeakSensorMaker>::Get();
    for (uint32_t n = 0; n < SENSOR_COUNT; ++n)
    {
        // A plug bit counts once per sensor: n = 2 looks at 0x40, and later polls skip it.
        if (state.detected[n] || (status & (FIRST_PLUG_BIT << n)) == 0)
            continue;
        state.detected[n] = true;
        if (maker != nullptr && state.sensors[n] != nullptr)
            maker->markPresent(*state.sensors[n]);
    }
}

void LeakExtension::release(const LeakSensor* sensor)
{
    for (LeakSensor*& each : board().sensors)
        if (each == sensor)
            each = nullptr;
}

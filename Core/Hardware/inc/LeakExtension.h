#pragma once

#include <cstdint>

class LeakSensor;

// The four leak sensors of a leak-extension board and the watch of the board's status register. The
// LeakSensorProcess makes the sensors when the remote interface reports the board and calls pollStatus
// before each evaluation of its sensors.
//
// Used on the thread of the LeakSensorProcess; the board's state lives for the whole program.
namespace LeakExtension
{
constexpr uint32_t SENSOR_COUNT = 4;
constexpr uint32_t STATUS_REGISTER = 0x400200C0;
constexpr uint32_t FIRST_CURRENT_REGISTER = 0x400200C4;
constexpr int32_t TRIGGER_BOARD_FAULT = 444;
constexpr int32_t TRIGGER_BOARD_ALARM = 442;

// Sensor n (0..3), named "Dqn" + (n + 1), run through INIT phases 3 to 6 at once; none ("LeakExtension,
// invalid sensor id!") for another n or without a sensor maker.
LeakSensor* create(uint32_t n);
// One poll of the status register once the sensors' power is on: board faults (cleared by writing, trigger
// 444 from the tenth faulty poll in a row on), the board alarm (trigger 442) and sensors plugged in.
void pollStatus();
// Forgets a sensor that its process deletes.
void release(const LeakSensor* sensor);
}  // namespace LeakExtension

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IntervalTimer;
class SigConsumer;
class TimerHook;

// Clocks, delays and timer forwarding of the OS model (the operations of OSUtil, OSUtil.h).
namespace OSUtil
{
uint32_t GetMsTicks(uint32_t* microseconds = nullptr);
uint64_t GetMsTicks64(uint32_t* microseconds = nullptr);
// Returns not before ms milliseconds have passed. A point where the caller may be ended.
void Delay(uint32_t ms);
int64_t GetTime(uint32_t* subSecond = nullptr, uint32_t* secondWord = nullptr);
void SetTime(int64_t seconds);
std::string GetTimeString();
size_t FormatTime(char* buffer, size_t size, const char* format);
IntervalTimer* SetTimer(uint32_t timeMs, uint32_t cookie, int32_t repetition, SigConsumer* consumer);
void KillTimer(IntervalTimer* handle);
void StopTimer(IntervalTimer* handle);
void ResumeTimer(IntervalTimer* handle);
void SetTimeBase(int32_t ms);
void ClockOut();
void SetTimerHook(TimerHook* hook);
}  // namespace OSUtil

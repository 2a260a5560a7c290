#pragma once

#include <cstdint>

// The USB trace output of the whole program: one USBTraceOutProcess per block while a USB stick is
// mounted. The hardware services call the start on mount and the stop on unmount.

// Creates and starts a "USBTraceOutProcess" in every block that has processes and block information (one
// in the caller's block when none has), with the configured priority, stack size and period.
void startUSBTraceOutProcesses();
// Kills every process made by the start, waiting for each, and deletes it.
void stopUSBTraceOutProcesses();
// Priority, stack size and period (ms) of the processes started from now on; 21, 8000 and 5000 at first.
void configureUSBTraceOut(int priority, uint32_t stackSize, uint32_t periodMs);

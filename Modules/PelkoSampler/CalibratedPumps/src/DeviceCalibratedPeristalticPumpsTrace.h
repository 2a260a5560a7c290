#pragma once

class TraceScope;

// The trace scope "DeviceCalibratedPeristalticPumps" of the device's lines, its jobs' and settings' too;
// it exists before main.
TraceScope& pumpsTrace();

#pragma once

class TraceScope;

// The trace scope "ODF_Device" of the device's lines; it exists before main.
TraceScope& ODF_DeviceScope();

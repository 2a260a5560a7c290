#pragma once

#include <cstdint>
#include <functional>

class BLDCMotorOpSeqDev;

// Runs body on the thread of the device process that hosts the axis and answers the call's reply (0 once
// body has run).
int32_t CallInHost(BLDCMotorOpSeqDev& axis, const std::function<void()>& body);

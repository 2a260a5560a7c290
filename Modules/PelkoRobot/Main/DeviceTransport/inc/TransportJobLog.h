#pragma once

#include <string>

class ActionDeviceTransport;
class PhysPosYTZ;

// The texts the transport writes of a finished job: its line in the job logs (with the destination's
// angle correction in the fine log) and its description for the trace. The position is where the job
// left the robot. Pure functions of their arguments; any thread may call them.
std::string transportJobLogLine(ActionDeviceTransport& action, bool withCorrection, const PhysPosYTZ& lastJobPosition);
std::string transportJobDescription(ActionDeviceTransport& action, const PhysPosYTZ& lastJobPosition);

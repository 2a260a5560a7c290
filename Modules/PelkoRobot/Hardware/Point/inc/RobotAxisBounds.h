#pragma once

class PhysPosXYZ;
class PhysPosYTZ;
class RCP;
class RTP;
class TranslationValidity;

// The ranges of the robot's axes and the reach of its tools. The checks set one validity flag each; the
// clamps, whose intervals are narrower than the valid ones, serve callers that move a target into range.

// Joint y is valid within [-100, 323300] um, theta within [-11.1, 371.1] degrees.
constexpr double ROBOT_Y_VALID_MIN = -100.0;
constexpr double ROBOT_Y_VALID_MAX = 323300.0;
constexpr double ROBOT_THETA_VALID_MIN = -11.1;
constexpr double ROBOT_THETA_VALID_MAX = 371.1;
// A Cartesian x is reachable up to this far beyond the tool's radius.
constexpr double ROBOT_X_REACH_TOLERANCE = 50.0;
// The height at which the reflection-sensor detector has its tool's static radius.
constexpr double DETECTOR_REFERENCE_Z = -28600.0;
// The pivot of the arm stands this far along y from the carriage's joint y.
constexpr double ROBOT_PIVOT_Y_OFFSET = 65000.0;

// The reflection-sensor detector's radius at the height z: its spot moves outward as it rises.
double DetectorRadiusForZ(double z);
// The tool's radius with the calibration's correction; 10 um when that is not positive.
double EffectiveToolRadius(const RTP& tool, const RCP& rcp);

// Sets ValidXYZ_XPos only: abs(x) <= effective radius + 50 um.
void CheckXYZReachable(const PhysPosXYZ& position, const RTP& tool, const RCP& rcp, TranslationValidity& validity);
// Sets ValidYTZ_YPos only.
void CheckYTZ_YPos(const PhysPosYTZ& position, TranslationValidity& validity);
// Sets ValidYTZ_Angle only.
void CheckYTZ_Angle(const PhysPosYTZ& position, TranslationValidity& validity);
bool IsYWithinAxis(double y);
bool IsThetaWithinAxis(double theta);

// Writes only the y of out: the input's y clamped to [0, 323200] um.
void ClampYToAxis(const PhysPosYTZ& position, PhysPosYTZ& out);
// out = theta clamped to [-11, 371] degrees.
void ClampThetaToAxis(double theta, double& out);
// out = the position's x clamped to [-R, +R] of the effective tool radius.
void ClampXToToolRadius(const PhysPosXYZ& position, const RTP& tool, const RCP& rcp, double& out);

// base + the angle (radians) in degrees; theta - the angle in degrees.
double ThetaFromAngle(double base, double angle);
double ThetaMinusAngle(double theta, double angle);
double MmToUmFactor();

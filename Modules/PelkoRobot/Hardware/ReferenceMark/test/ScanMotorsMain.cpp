#include "ScanTestSupport.h"

// Every test of this program converts through the motors.
[[maybe_unused]] static ::testing::Environment* const scanMotors =
    ::testing::AddGlobalTestEnvironment(new ScanMotorsEnvironment);

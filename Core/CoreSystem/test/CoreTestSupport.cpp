/*
 * Defines the counters and switches that the test cores, factories and hooks share, with the
 * values they start from.
 */
#include "CoreTestSupport.h"

std::atomic<int> TestCore::alive{0};
std::atomic<int> TestFactory::coreTypeToMake{4};
std::atomic<bool> TestFactory::preInitAnswer{false};
std::atomic<bool> TestFactory::asksAttribute1024{false};
std::atomic<int> TestFactory::alive{0};
std::atomic<int> TestCoreHooks::platformReferences{0};
std::atomic<int> TestMainProcess::subPhaseAfterDeinit3{0};
// TestCoreHooks does not reset this one, so a test sets it before relying on it.
std::atomic<bool> TestMainProcess::servingInLastPhase{true};

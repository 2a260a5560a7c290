#pragma once

#include <cstdint>

// What a fraction-collection device registers with the event controller of its block: the conditions of
// preparation, activity, calibration, rinse-needle program, purge and readiness, the rules that move them,
// the command tokens that fire the rules' triggers, and the six state machines that report the states by
// state events and tell the fraction-collection process by internal events. Called in INIT phase 2 on
// the thread of the device's process.
class FractionCollectionStateMachines
{
public:
    static constexpr int32_t CONDITION_PREPARE = 208;
    static constexpr int32_t CONDITION_CLUSTER_MASTER = 209;
    static constexpr int32_t CONDITION_CLUSTER_SLAVE = 210;
    static constexpr int32_t CONDITION_ACTIVE = 211;
    static constexpr int32_t CONDITION_CALIBRATION = 212;
    static constexpr int32_t CONDITION_RINSE = 214;
    static constexpr int32_t CONDITION_RECOVERY = 213;
    static constexpr int32_t CONDITION_PURGE = 215;
    static constexpr int32_t CONDITION_SOURCES_UNCONFIGURED = 232;
    static constexpr int32_t CONDITION_NO_TRAY_CONFIGURATION = 233;

    static constexpr int32_t EVENT_PREPARE_BEGIN = 67;
    static constexpr int32_t EVENT_PREPARE_END = 68;
    static constexpr int32_t EVENT_CALIBRATION_BEGIN = 100;
    static constexpr int32_t EVENT_CALIBRATION_END = 101;
    static constexpr int32_t EVENT_CLUSTER_SLAVE = 102;
    static constexpr int32_t EVENT_CLUSTER_MASTER = 103;
    static constexpr int32_t EVENT_CLUSTER_UNCLUSTERED = 104;
    static constexpr int32_t EVENT_ABORT_RINSE = 105;

    // Sends the registrations to the controller in their order.
    static void registerWith(int32_t controllerPid);
    // The cluster's: the rules of its role and recovery conditions and the machines "FC_Cluster_STM" and
    // "FC_RecoveryFC_STM".
    static void registerClusterWith(int32_t controllerPid);
};

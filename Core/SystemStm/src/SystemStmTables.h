/*
 * Declares the constant tables that describe the system, grouped by subject. The type of a table
 * decides which SystemStmSender method takes it: a MachineDef goes to machine() and a Machines
 * list to machines(), with the same pairing for single tokens and token lists. Rules have just the
 * list form, and each rule in a list is sent on its own.
 */
#pragma once

#include "StmDefinitions.h"

// The system definition, one table per piece of the definition. The tables are sent in the order
// defineSystemStm lists.
namespace SystemStm
{
// Run status and analysis.
extern const Tokens startTokens;
// A const at namespace scope is private to its source file by default. The file that defines a
// table must therefore see this extern declaration, or the link fails.
extern const QueryDef statusQuery;
extern const Machines runStatusMachines;
extern const Rules startUpRules;
extern const Machines analysisMachines;
extern const MachineDef anaFilterMachine;
extern const Rules analysisStartRules;
extern const Rules handshakeRules;
extern const MachineDef paramDistributeMachine;
extern const Rules runRules;
extern const Rules abortReportRules;
extern const Rules listRules;

// Errors, aborts, resets and readiness.
extern const MachineDef errorMachine;
extern const Rules errorRules;
extern const TokenDef clearToken;
extern const Rules clearRules;
extern const MachineDef permanentErrorMachine;
extern const Rules permanentErrorRules;
extern const QueryDef leakQuery;
extern const MachineDef leakMachine;
extern const Rules leakRules;
extern const MachineDef hostReadyMachine;
// Its events need four entries, as notReadySet() reads indexes 0 to 3.
extern const NotReadySetDef notReadySet;
extern const MachineDef startReadyMachine;
extern const Rules readinessRules;
extern const MachineDef filterMachine;
// Row order is precedence: with conditions 24 and 6 both set, the tests expect "FilterReset" and
// reply 711, not the leak's 701. A vector is filled during static initialization, so another
// file's static initializer must not rely on it.
extern const std::vector<FilterDef> filters;
extern const Rules methodValidRules;
extern const MachineDef resetMachine;
extern const Rules resetRules;
extern const MachineDef privateResetMachine;
extern const Rules privateResetRules;
extern const MachineDef abortMachine;
extern const Rules abortStateRules;
extern const Machines abortStepMachines;
extern const Rules abortRules;
extern const Rules handshakeWaitRules;
extern const Rules abortStepRules;
extern const Rules artificialErrorRules;
extern const Rules errorReportRules;

// Remote start/stop line.
extern const Tokens remoteConfigurationTokens;
extern const MachineDef remoteConfigurationMachine;
extern const Rules remoteConfigurationRules;
extern const Rules remoteStartRules;
extern const Machines remoteReadyMachines;
extern const Rules forceReadyRules;
extern const MachineDef remoteShutdownMachine;
extern const Rules shutdownRules;
extern const MachineDef remoteWaitMachine;
extern const Rules remoteLineRules;
extern const Tokens remoteCommandTokens;
extern const MachineDef remoteStartPulseMachine;
extern const Rules remoteCommandRules;

// Fans, cover, LED, batch, test and storage.
extern const MachineDef batchMachine;
extern const Rules batchRules;
extern const Machines testAndCoverMachines;
extern const Rules coverAndFanRules;
extern const Machines fanMachines;
extern const Rules fanSumRules;
extern const MachineDef fanRotationMachine;
extern const Rules fanRotationRules;
extern const MachineDef ledMachine;
extern const Rules ledRules;
extern const MachineDef methodEmulationMachine;
extern const Rules methodEmulationRules;
extern const Rules usbRules;
extern const MachineDef usbMachine;
}  // namespace SystemStm

/*
 * Feeds the tables of namespace SystemStm to one event controller in a single pass. The maker
 * takes the controller's pid from the init signal and passes it on; the function then sets the
 * initial conditions and hands table after table to the sender. The order of these calls is part
 * of the definition, because several triggers have rules in more than one table and some machines
 * must be registered before others extend them. Nothing is kept here afterwards.
 */
#include "SystemStm.h"

#include "CoreConfiguration.h"
#include "DynamicCoreParts.h"
#include "EventController.h"
#include "InitSignal.h"
#include "SystemStmSender.h"
#include "SystemStmTables.h"

#include <memory>

namespace
{
// The core type that has USB storage.
constexpr int32_t CORE_TYPE_MODULE = 4;

class SystemStmMaker final : public DynamicGroupMaker
{
public:
    std::unique_ptr<DynamicCoreGroup> create(const DynamicCoreSetup&, InitSignal& initSignal) override
    {
        defineSystemStm(initSignal.getPid("EventController"));
        // The whole work of this part is done by the call above, so there is no group to hand
        // back.
        return nullptr;
    }
};
}  // namespace

void defineSystemStm(int32_t eventControllerPid)
{
    using namespace SystemStm;
    const SystemStmSender send(eventControllerPid);

    // Condition 1 holds the start-up states until trigger 4 clears it. It also puts
    // HostReadyMachine in "HostNotReady", whose entry triggers 10 and 254 set 73 and 80, so
    // setting both here makes the indications agree with that state from the beginning.
    EventController::setConditions({1, 73, 80});

    send.tokens(startTokens);
    send.query(statusQuery);
    send.tokens(remoteConfigurationTokens);

    send.machines(runStatusMachines);
    send.machine(remoteConfigurationMachine);
    send.rules(remoteConfigurationRules);
    send.rules(remoteStartRules);
    send.rules(startUpRules);

    send.machine(batchMachine);
    send.rules(batchRules);

    send.machines(analysisMachines);
    send.machine(errorMachine);
    send.rules(errorRules);
    send.token(clearToken);
    send.rules(clearRules);
    send.machine(permanentErrorMachine);
    send.rules(permanentErrorRules);
    send.query(leakQuery);
    send.machine(leakMachine);
    send.rules(leakRules);
    send.machine(hostReadyMachine);
    send.notReadySet(notReadySet);
    send.machine(startReadyMachine);
    send.rules(readinessRules);

    send.machines(remoteReadyMachines);
    send.rules(forceReadyRules);
    send.machine(remoteShutdownMachine);
    send.rules(shutdownRules);
    send.machine(remoteWaitMachine);
    send.rules(remoteLineRules);

    send.machine(filterMachine);
    // The filters extend "Filter" and "PermanentErrorMachine", so both machines have to be sent
    // before this call.
    send.filters(filters);
    send.machine(anaFilterMachine);

    send.machines(testAndCoverMachines);
    send.rules(coverAndFanRules);
    send.machines(fanMachines);
    send.rules(fanSumRules);
    send.machine(fanRotationMachine);
    send.rules(fanRotationRules);
    send.machine(ledMachine);
    send.rules(ledRules);
    send.rules(methodValidRules);

    send.machine(resetMachine);
    send.rules(resetRules);
    send.machine(privateResetMachine);
    send.rules(privateResetRules);
    send.machine(abortMachine);
    send.rules(abortStateRules);
    send.machines(abortStepMachines);
    send.rules(abortRules);

    send.rules(analysisStartRules);
    send.rules(handshakeWaitRules);
    send.rules(handshakeRules);
    send.rules(abortStepRules);
    send.machine(paramDistributeMachine);
    send.rules(runRules);
    send.rules(artificialErrorRules);
    send.rules(abortReportRules);
    send.rules(errorReportRules);
    send.rules(listRules);

    send.tokens(remoteCommandTokens);
    send.machine(remoteStartPulseMachine);
    send.rules(remoteCommandRules);

    send.machine(methodEmulationMachine);
    send.rules(methodEmulationRules);

    if (CoreConfiguration::Current()->GetType() == CORE_TYPE_MODULE)
    {
        send.rules(usbRules);
        send.machine(usbMachine);
    }
}

DynamicGroupMaker& systemStmMaker()
{
    // Created on the first call and shared by all callers until the program ends; it has no data
    // members, so sharing carries no state over.
    static SystemStmMaker maker;
    return maker;
}

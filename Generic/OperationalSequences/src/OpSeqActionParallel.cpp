/*
 * A composite whose dependants are run by the parallel device; keeping them and merging their
 * replies is left to OpSeqActionComposite.
 */
#include "OpSeqActionParallel.h"

#include "OpSeqDeviceParallel.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpSeqActionParallel, OpSeqActionComposite, SignalType::KIND_SIGNAL, OpSeqActionParallel::CLASS_ID,
                    "OpSeqActionParallel", &newTypedObject<OpSeqActionParallel>)

OpSeqActionParallel::OpSeqActionParallel() = default;

// Takes ownership of the listed actions up to the first null.
OpSeqActionParallel::OpSeqActionParallel(OpSeqAction* first, std::initializer_list<OpSeqAction*> further)
{
    addOpSeqActions(first, further);
}

OpSeqActionParallel::~OpSeqActionParallel() = default;

void OpSeqActionParallel::execute()
{
    OpSeqActionExecuted::execute();
    // Without a host process for the device, the action comes back as RE_ABORTED instead of being
    // sent.
    sendToDevice(OpSeqDeviceParallel::instance()->GetPid(), nullptr, "OpSeqDeviceParallel");
}

std::string OpSeqActionParallel::printParams(const std::string& indent)
{
    return "OpSeqActionParallel" + printState(indent);
}

OpSeqActionParallel* OpSeqActionParallel::cloneAction()
{
    return castClone<OpSeqActionParallel>(clone());
}

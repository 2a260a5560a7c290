/*
 * A composite that is run by the serial device; OpSeqActionLocked uses one to hold its actions.
 */
#include "OpSeqActionSerial.h"

#include "OpSeqDeviceSerial.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpSeqActionSerial, OpSeqActionComposite, SignalType::KIND_SIGNAL, OpSeqActionSerial::CLASS_ID,
                    "OpSeqActionSerial", &newTypedObject<OpSeqActionSerial>)

OpSeqActionSerial::OpSeqActionSerial() = default;

// The order of the arguments gives the indexes, starting with 0 for first; a null ends the list.
OpSeqActionSerial::OpSeqActionSerial(OpSeqAction* first, std::initializer_list<OpSeqAction*> further)
{
    addOpSeqActions(first, further);
}

OpSeqActionSerial::~OpSeqActionSerial() = default;

void OpSeqActionSerial::execute()
{
    OpSeqActionExecuted::execute();
    // Sent after the base execute, which clears the consumer and presets the reply.
    sendToDevice(OpSeqDeviceSerial::instance()->GetPid(), nullptr, "OpSeqDeviceSerial");
}

std::string OpSeqActionSerial::printParams(const std::string& indent)
{
    return "OpSeqActionSerial" + printState(indent);
}

OpSeqActionSerial* OpSeqActionSerial::cloneAction()
{
    return castClone<OpSeqActionSerial>(clone());
}

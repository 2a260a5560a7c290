#include "ODF_Action.h"

#include "ODF_Device.h"
#include "SignalType.h"
#include "TotabSignal.h"

TYPED_OBJECT_DEFINE(ODF_Action, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "ODF_Action")

ODF_Action::ODF_Action(int32_t actionCode, bool replyRequested) : actionCode(actionCode), replyRequested(replyRequested)
{
}

ODF_Action::~ODF_Action()
{
    if (command != nullptr)
        command->free();
}

void ODF_Action::execute()
{
    executed = true;
    OpSeqActionGeneric::execute();
    sendToExecutingDevice();
}

void ODF_Action::sendToExecutingDevice()
{
    ODF_Device* device = ODF_Device::Instance();
    sendToDevice(device != nullptr ? device->getHostPid() : -1, device, "ODF_Device");
}

std::string ODF_Action::describe()
{
    const char* name = "undefined";
    switch (actionCode)
    {
    case CODE_UNKNOWN:
        name = "ODF_Unknown";
        break;
    case CODE_INTERNAL_DEF_DONE:
        name = "ODF_InternalDefDone";
        break;
    case CODE_OBJECT_DEFINITION:
        name = "ODF_ObjectDefinition";
        break;
    case CODE_DB_QUERY:
        name = "ODF_DBQuery";
        break;
    case CODE_OBJECT_QUERY:
        name = "ODF_ObjectQuery";
        break;
    case CODE_DB_DELETE:
        name = "ODF_DBDelete";
        break;
    default:
        break;
    }
    return OpSeqActionGeneric::describe() + "." + name;
}

std::string ODF_Action::printParams(const std::string& indent)
{
    return printState(indent);
}

TotabSignal* ODF_Action::takeCommand()
{
    TotabSignal* taken = command;
    command = nullptr;
    return taken;
}

#include "SigTraceFuncExecute.h"

#include "SignalType.h"
#include "TraceServer.h"

TYPED_OBJECT_DEFINE(SigTraceFuncExecute, SigBase, SignalType::KIND_SIGNAL, "SigTraceFuncExecute")

SigTraceFuncExecute::SigTraceFuncExecute(const std::string& command) : mCommand(command) {}

SigTraceFuncExecute::~SigTraceFuncExecute()
{
    TraceServer::ExecuteCommand(mCommand);
}

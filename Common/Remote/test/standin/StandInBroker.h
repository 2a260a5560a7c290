#pragma once

#include "CmdLineParams.h"
#include "RemoteHandler.h"
#include "StandInNode.h"
#include "VeltoNode.h"

#include <string>

// A bus stand-in that is a module with its remote-service broker: its node carries the broker attribute
// and the broker, started on that node, speaks for the module the command line names ("TYPE:SERIAL").
// Made on the main thread once StandInNode::ReadCommandLine has taken the command line; the broker ends
// with Broker().Stop().
class StandInBroker
{
public:
    StandInBroker() : broker(CommandLineModuleId())
    {
        standIn.Node().DeclareDeviceAttribute(RemoteHandler::BROKER_ATTRIBUTE);
        broker.Start(standIn.Node().GetPid(), nullptr, nullptr);
    }

    VeltoNode& Node() { return standIn.Node(); }
    RemoteHandler& Broker() { return broker; }

private:
    static std::string CommandLineModuleId()
    {
        const CmdLineParams options(GetCmdLineParams());
        return options.GetValue("/TYPE").first + ":" + options.GetValue("/SERIAL").first;
    }

    StandInNode standIn;
    RemoteHandler broker;
};

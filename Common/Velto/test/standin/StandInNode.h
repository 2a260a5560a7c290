#pragma once

#include "CmdLineParams.h"
#include "FileSystem.h"
#include "OSUtil.h"
#include "TimeBaseInterrupt.h"
#include "TimerServer.h"
#include "VeltoLanCtrl.h"
#include "VeltoNetwork.h"
#include "VeltoNode.h"
#include "VersionInfo.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

// What a bus stand-in program starts with: the command line, whose root folder holds its files and
// whose type and serial number are its identity, then the timer server with its beat, the bus network
// and its one node (not yet announced). Made on the main thread.
class StandInNode
{
public:
    // Takes the command line; false, with a line of the program's name on the error output, when it
    // names no root folder.
    static bool ReadCommandLine(int argc, char** argv, const char* program)
    {
        SetCmdLineParams(JoinCommandLine(argc, argv).c_str());
        const CmdLineParams options(GetCmdLineParams());
        const std::pair<std::string, bool> root = options.GetValue("/ROOTDIR");
        if (!root.second || root.first.empty())
        {
            std::fprintf(stderr, "%s: no /ROOTDIR folder\n", program);
            return false;
        }
        SetFileSystemRoot((root.first + "/").c_str());
        VersionInfo::Init(VersionInfo::CORE_MAIN);
        VersionInfo::SetType(options.GetValue("/TYPE").first);
        VersionInfo::SetSerialNumber(options.GetValue("/SERIAL").first);
        return true;
    }

    StandInNode() : timerServer("TimerServer", 18, 3000)
    {
        timerServer.start();
        TimeBaseInterrupt::setTargetPid(timerServer.getPid());
        OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());
        // Stand-ins that run beside each other never share a LAN port; the network takes the port as
        // it is made.
        VeltoLanCtrl::SetPort(0);
        network = std::make_unique<VeltoNetwork>();
        network->Start();
        node = std::make_unique<VeltoNode>();
        node->Start(false);
    }

    // Writes a line on the standard output at once; from any thread, one line at a time.
    static void Print(const std::string& line)
    {
        static std::mutex printLock;
        std::lock_guard<std::mutex> guard(printLock);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    VeltoNetwork& Network() { return *network; }
    VeltoNode& Node() { return *node; }

private:
    TimerServer timerServer;
    TimeBaseInterrupt beat;
    std::unique_ptr<VeltoNetwork> network;
    std::unique_ptr<VeltoNode> node;
};

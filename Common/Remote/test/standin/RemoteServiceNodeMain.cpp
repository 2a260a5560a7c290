// A firmware image with one bus node and its remote-service broker, for the end-to-end tests and the
// benchmark of the brokers through the hub:
//   RemoteServiceNode /ROOTDIR <folder> /PIPE <name> /TYPE <product> /SERIAL <serial> [/PROVIDER]
// Its files go into the root folder, which its starter owns. It prints "started", then what the bus
// reports ("node N TYPE:SERIAL"). With /PROVIDER it offers the service "GPIO" and sends every wrapper
// and remote signal it receives back on its connection; without, it is a user of "GPIO" and prints
// "offered MODULES" (the ids joined by ";") whenever its broker reports the modules that offer it, and a
// listener of the broadcast "FC_Broadcast" that prints "broadcast EVENT VALUE" for each one. Lines on its
// input:
//   "connect MODULE"  asks its broker for "GPIO" of the module and prints "rsid RSID for K" (the K-th
//                     answer; RSID 0: refused);
//   "wrapper"         sends a 20-byte wrapper and prints "wrapper back" when it returns;
//   "signal"          sends a remote signal of its own class and prints "signal back DATA" when it returns;
//   "ping COUNT"      sends COUNT wrappers one after the other and prints "ping COUNT P50 P99" (the median
//                     and 99th percentile of the single round trips, in microseconds);
//   "disconnect"      closes the connection and prints "disconnected";
//   "broadcast EVENT VALUE"  sends a begin- or end-of-fraction broadcast to every node;
//   "quit"            ends it.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "CmdLineParams.h"
#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "EchoProvider.h"
#include "FCClusterBroadcastSig.h"
#include "KernoraRemoteSig.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PartnerMessageSig.h"
#include "RegServiceSig.h"
#include "RegUserSig.h"
#include "RemoteHandler.h"
#include "RunnableObject.h"
#include "ServiceInfoSig.h"
#include "StandInBroker.h"
#include "VeltoGenericNetSig.h"
#include "VeltoGenericRegSig.h"
#include "VeltoNode.h"

namespace
{
const char* const SERVICE = "GPIO";
// The channel of the node watch, which only hears the network notices.
constexpr uint32_t WATCH_CHANNEL = 9;

// The client: what it waits for comes to its handler; the input's thread waits on it.
class Client : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (auto* answer = signalCast<ConnectSig>(signal))
        {
            rsid = answer->rsid;
            answered = true;
        }
        else if (signalCast<PartnerMessageSig>(signal) != nullptr)
            ++wrappers;
        else if (auto* back = signalCast<KernoraRemoteSig>(signal))
        {
            ++signals;
            lastData = back->data32;
        }
        else if (auto* broadcast = signalCast<FCClusterBroadcastSig>(signal))
            StandInNode::Print("broadcast " + std::to_string(broadcast->event) + " " + std::to_string(broadcast->value));
        else if (auto* info = signalCast<ServiceInfoSig>(signal))
        {
            for (const ServiceInfoSig::Entry& entry : info->services)
                if (entry.serviceName == SERVICE && !entry.modules.empty())
                    StandInNode::Print("offered " + entry.modules);
        }
        changed.notify_all();
        signal->free();
    }
    uint16_t Rsid()
    {
        std::lock_guard<std::mutex> guard(lock);
        return rsid;
    }
    template <class Condition>
    bool WaitFor(Condition condition)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(5), condition);
    }

    std::mutex lock;
    std::condition_variable changed;
    bool answered = false;
    uint16_t rsid = 0;
    uint64_t wrappers = 0;
    uint64_t signals = 0;
    uint32_t lastData = 0;
};

PartnerMessageSig* Wrapper(uint16_t rsid)
{
    auto* wrapper = new PartnerMessageSig();
    wrapper->rsid = rsid;
    return wrapper;
}

// A bus client that prints the nodes the bus reports.
class NodeWatch : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        if (auto* notice = signalCast<VeltoGenericNetSig>(signal);
            notice != nullptr && notice->GetKind() == VeltoGenericNetSig::KIND_NEW_NODE)
            StandInNode::Print("node " + std::to_string(notice->GetNodeNumber()) + " " + notice->GetTypeText() + ":" +
                               notice->GetSerialText());
        signal->free();
    }
};

void Ping(Client& client, int32_t broker, int32_t clientPid, uint32_t count)
{
    std::vector<double> times;
    uint64_t seen = 0;
    {
        std::lock_guard<std::mutex> guard(client.lock);
        seen = client.wrappers;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        OSUtil::SendAs(Wrapper(client.Rsid()), broker, clientPid);
        if (!client.WaitFor([&] { return client.wrappers > seen; }))
            break;
        ++seen;
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const auto percentile = [&](double fraction) {
        return times.empty() ? 0.0 : times[std::min(times.size() - 1, static_cast<size_t>(fraction * times.size()))];
    };
    StandInNode::Print("ping " + std::to_string(times.size()) + " " + std::to_string(percentile(0.5)) + " " +
                       std::to_string(percentile(0.99)));
}
}  // namespace

int main(int argc, char** argv)
{
    if (!StandInNode::ReadCommandLine(argc, argv, "RemoteServiceNode"))
        return 2;
    StandInBroker standIn;
    VeltoNode& node = standIn.Node();
    RemoteHandler& broker = standIn.Broker();
    NodeWatch watch;
    const int32_t watchPid = OSUtil::CreateProcess(&watch, "NodeWatch", 8192, 18, 0, 0);
    OSUtil::StartProcess(watchPid);
    OSUtil::Send(new VeltoGenericRegSig(watchPid, WATCH_CHANNEL), node.GetPid());

    EchoProvider provider;
    Client client;
    const bool providing = CmdLineParams(GetCmdLineParams()).HasWord("/PROVIDER");
    RunnableObject& role = providing ? static_cast<RunnableObject&>(provider) : client;
    const int32_t rolePid = OSUtil::CreateProcess(&role, providing ? "EchoProvider" : "Client", 8192, 18, 0, 0);
    OSUtil::StartProcess(rolePid);
    provider.broker = broker.GetPid();
    if (providing)
        OSUtil::SendAs(new RegServiceSig(SERVICE), broker.GetPid(), rolePid);
    else
    {
        auto* user = new RegUserSig();
        user->addService(SERVICE, true, false);
        user->addService("FC_Broadcast", false, true);
        OSUtil::SendAs(user, broker.GetPid(), rolePid);
    }
    node.SendStart();
    StandInNode::Print("started");

    uint32_t connectAnswers = 0;
    std::string line;
    while (std::getline(std::cin, line))
    {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "quit")
            break;
        if (command == "connect")
        {
            std::string module;
            words >> module;
            {
                std::lock_guard<std::mutex> guard(client.lock);
                client.answered = false;
            }
            OSUtil::SendAs(new ConnectSig(SERVICE, module), broker.GetPid(), rolePid);
            (void)client.WaitFor([&] { return client.answered; });
            StandInNode::Print("rsid " + std::to_string(client.Rsid()) + " for " + std::to_string(++connectAnswers));
        }
        else if (command == "wrapper")
        {
            uint64_t seen = 0;
            {
                std::lock_guard<std::mutex> guard(client.lock);
                seen = client.wrappers;
            }
            OSUtil::SendAs(Wrapper(client.Rsid()), broker.GetPid(), rolePid);
            if (client.WaitFor([&] { return client.wrappers > seen; }))
                StandInNode::Print("wrapper back");
        }
        else if (command == "signal")
        {
            uint64_t seen = 0;
            {
                std::lock_guard<std::mutex> guard(client.lock);
                seen = client.signals;
            }
            auto* signal = new KernoraRemoteSig();
            signal->rsid = client.Rsid();
            signal->data32 = 0x12345678;
            OSUtil::SendAs(signal, broker.GetPid(), rolePid);
            if (client.WaitFor([&] { return client.signals > seen; }))
            {
                std::lock_guard<std::mutex> guard(client.lock);
                StandInNode::Print("signal back " + std::to_string(client.lastData));
            }
        }
        else if (command == "ping")
        {
            uint32_t count = 0;
            words >> count;
            Ping(client, broker.GetPid(), rolePid, count);
        }
        else if (command == "broadcast")
        {
            int event = 0;
            unsigned value = 0;
            words >> event >> value;
            OSUtil::SendAs(new FCClusterBroadcastSig(static_cast<int16_t>(event), static_cast<uint16_t>(value)),
                           broker.GetPid(), rolePid);
        }
        else if (command == "disconnect")
        {
            OSUtil::SendAs(new DisconnectSig(client.Rsid()), broker.GetPid(), rolePid);
            StandInNode::Print("disconnected");
        }
    }
    broker.Stop();
    (void)OSUtil::KillProcess(rolePid);
    (void)OSUtil::KillProcess(watchPid);
    return 0;
}

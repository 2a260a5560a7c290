// A further module on the bus for the end-to-end tests: one bus node with its remote-service broker that
// offers the service "RemoteTemp", as the module that provides a column thermostat's remote temperature
// would:
//   RemoteTempNode /ROOTDIR <folder> /PIPE <name> /TYPE <product> /SERIAL <serial>
// Its files go into the root folder, which its starter owns. It accepts every connection and prints
// "connected RSID"; it answers every request of a client with the temperature it holds (hundredths of a
// degree, -27400 until it is given one) and prints "request N" (the N-th request since it started) once
// the answer is on its way; it prints "disconnected RSID" when a client leaves. Lines on its input:
//   "answer VALUE"  the temperature of the answers from now on; prints "answer VALUE";
//   "quit"          ends it: its node leaves the bus.
#include <atomic>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "DisconnectSig.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "RegServiceSig.h"
#include "RemoteHandler.h"
#include "RemoteTemperatureSig.h"
#include "RequestConnectSig.h"
#include "RunnableObject.h"
#include "StandInBroker.h"

namespace
{
const char* const SERVICE = "RemoteTemp";
constexpr int32_t REQUEST = 0;
constexpr int32_t ANSWER = 1;

// The provider: its handler runs on its own process's thread; the temperature is set from the input's.
class RemoteTempProvider : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        if (auto* request = signalCast<RequestConnectSig>(signal))
        {
            StandInNode::Print("connected " + std::to_string(request->rsid));
            OSUtil::Reply(signal);
        }
        else if (auto* message = signalCast<RemoteTemperatureSig>(signal);
                 message != nullptr && message->state == REQUEST)
        {
            // The answer goes back on the socket the request came on.
            message->state = ANSWER;
            message->temperature = temperature.load();
            OSUtil::Send(message, broker);
            StandInNode::Print("request " + std::to_string(++requests));
        }
        else if (auto* left = signalCast<DisconnectSig>(signal))
        {
            StandInNode::Print("disconnected " + std::to_string(left->rsid));
            signal->free();
        }
        else
            signal->free();
    }

    int32_t broker = 0;
    std::atomic<int32_t> temperature{RemoteTemperatureSig().temperature};

private:
    uint64_t requests = 0;
};
}  // namespace

int main(int argc, char** argv)
{
    if (!StandInNode::ReadCommandLine(argc, argv, "RemoteTempNode"))
        return 2;
    StandInBroker standIn;
    RemoteHandler& broker = standIn.Broker();

    RemoteTempProvider provider;
    provider.broker = broker.GetPid();
    const int32_t providerPid = OSUtil::CreateProcess(&provider, "RemoteTempProvider", 8192, 18, 0, 0);
    OSUtil::StartProcess(providerPid);
    OSUtil::SendAs(new RegServiceSig(SERVICE), broker.GetPid(), providerPid);
    standIn.Node().SendStart();
    StandInNode::Print("started");

    std::string line;
    while (std::getline(std::cin, line))
    {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "quit")
            break;
        int32_t value = 0;
        if (command == "answer" && words >> value)
        {
            provider.temperature = value;
            StandInNode::Print("answer " + std::to_string(value));
        }
    }
    broker.Stop();
    (void)OSUtil::KillProcess(providerPid);
    return 0;
}

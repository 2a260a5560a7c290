// A firmware image with one bus node, as a dynamic core would bring it up, for the end-to-end tests of
// the bus through the hub:
//   VeltoBusNode /ROOTDIR <folder> /PIPE <name> /TYPE <product> /SERIAL <serial> [/ECHO] [/QUIET] [/LAN] [/REMOTE]
// Its files (the version file) go into the root folder, which its starter owns; without one it does not start.
// Its LAN transport listens on a port that the system picks; with /LAN it prints "lan PORT" once it
// listens. It prints what its bus client hears ("connected N", "node N TYPE:SERIAL", "gone N", "disconnected",
// "received LEN from N OK|BAD") and takes lines on its input: "send DEST LEN" sends LEN pattern bytes on
// channel 9, "ping DEST COUNT LEN" sends COUNT transfers of LEN bytes one after the other, each when the
// answer of the one before has come back, and prints "ping COUNT MICROSECONDS P50 P99" (the whole time and the
// median and 99th percentile of the single round trips, in microseconds); "quit" ends it. With
// /ECHO every transfer received is sent back; with /QUIET transfers received only count as answers of
// "ping". With /REMOTE it is a broker node: it declares device attribute 0x10, its client uses channel 8,
// prints each transfer received as "bytes FROM HEX" and takes "bytes DEST HEX" to send the bytes of the
// hexadecimal text.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <strings.h>

#include "CmdLineParams.h"
#include "FileSystem.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RunnableObject.h"
#include "StandInNode.h"
#include "SignalHandle.h"
#include "TimeBaseInterrupt.h"
#include "TimerServer.h"
#include "VersionInfo.h"
#include "VeltoGenericDataSig.h"
#include "VeltoMessage.h"
#include "VeltoGenericNetSig.h"
#include "VeltoGenericRegSig.h"
#include "VeltoIf.h"
#include "VeltoLanCtrl.h"
#include "VeltoNetwork.h"
#include "VeltoNode.h"

namespace
{
uint32_t channel = 9;
bool remote = false;

uint8_t PatternByte(uint32_t index, uint32_t length)
{
    return static_cast<uint8_t>(index * 7 + length);
}

VeltoGenericDataSig* PatternData(uint32_t destination, uint32_t length, int32_t clientPid)
{
    auto* data = new VeltoGenericDataSig;
    auto* bytes = new uint8_t[length];
    for (uint32_t i = 0; i < length; ++i)
        bytes[i] = PatternByte(i, length);
    data->SetData(bytes, static_cast<uint16_t>(length));
    data->channel = channel;
    data->destination = destination;
    data->clientPid = clientPid;
    return data;
}

std::string HexByte(uint8_t byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// The bytes of a hexadecimal text, as a transfer to destination.
VeltoGenericDataSig* HexData(uint32_t destination, const std::string& hex, int32_t clientPid)
{
    auto* data = new VeltoGenericDataSig;
    const size_t length = hex.size() / 2;
    auto* bytes = new uint8_t[length + 1];
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    data->SetData(bytes, static_cast<uint16_t>(length));
    data->channel = channel;
    data->destination = destination;
    data->clientPid = clientPid;
    return data;
}

// The bus client of the stand-in: it prints the notices and the data that reach it, or echoes the data.
class BusClient : public RunnableObject
{
public:
    BusClient(bool echo, bool quiet) : echo(echo), quiet(quiet) {}
    int32_t nodePid = -1;

    // Sends count transfers one after the other: the client sends each as the answer to the one before
    // reaches it, so that the time is that of the bus alone. Gives up when an answer takes 5 s. The
    // result: "COUNT MICROSECONDS P50 P99", the whole time and the percentiles of the single round trips.
    std::string Ping(uint32_t destination, uint32_t count, uint32_t length, int32_t clientPid)
    {
        std::unique_lock<std::mutex> lock(answerLock);
        answers = 0;
        pings = count;
        pingDestination = destination;
        pingLength = length;
        pingClient = clientPid;
        roundTrips.clear();
        roundTrips.reserve(count);
        const auto start = std::chrono::steady_clock::now();
        lastSent = start;
        if (count > 0)
            OSUtil::Send(PatternData(destination, length, clientPid), nodePid);
        uint32_t seen = 0;
        while (answers < count && answered.wait_for(lock, std::chrono::seconds(5), [&] { return answers != seen; }))
            seen = answers;
        pings = 0;
        const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        std::sort(roundTrips.begin(), roundTrips.end());
        auto percentile = [this](double fraction) {
            if (roundTrips.empty())
                return 0.0;
            const auto at = std::min(roundTrips.size() - 1, static_cast<size_t>(fraction * roundTrips.size()));
            return std::chrono::duration<double, std::micro>(roundTrips[at]).count();
        };
        return std::to_string(count) + " " + std::to_string(whole.count()) + " " + std::to_string(percentile(0.5)) +
               " " + std::to_string(percentile(0.99));
    }

    void sigHandler(SigBase* received) override
    {
        SignalHandle<> signal(received);
        if (auto* notice = signalCast<VeltoGenericNetSig>(signal.get()))
        {
            const uint32_t node = notice->GetNodeNumber();
            switch (notice->GetKind())
            {
            case VeltoGenericNetSig::KIND_CONNECTED:
                StandInNode::Print("connected " + std::to_string(node));
                break;
            case VeltoGenericNetSig::KIND_DISCONNECTED:
                StandInNode::Print("disconnected");
                break;
            case VeltoGenericNetSig::KIND_NEW_NODE:
                StandInNode::Print("node " + std::to_string(node) + " " + notice->GetTypeText() + ":" +
                                   notice->GetSerialText());
                break;
            case VeltoGenericNetSig::KIND_NODE_GONE:
                StandInNode::Print("gone " + std::to_string(node));
                break;
            default: break;
            }
        }
        else if (auto* data = signalCast<VeltoGenericDataSig>(signal.get()))
        {
            // Our own sends come back with their outcome; transfers from others carry a buffer.
            if (data->node == VELTO_NO_NODE)
                return;
            if (echo)
            {
                OSUtil::Send(PatternData(data->node, data->length, OSUtil::GetCurrentPid()), nodePid);
                return;
            }
            if (quiet)
            {
                std::lock_guard<std::mutex> guard(answerLock);
                const auto now = std::chrono::steady_clock::now();
                roundTrips.push_back(now - lastSent);
                lastSent = now;
                if (++answers < pings)
                    OSUtil::Send(PatternData(pingDestination, pingLength, pingClient), nodePid);
                answered.notify_all();
                return;
            }
            uint8_t* bytes = nullptr;
            uint16_t length = 0;
            data->TakeData(bytes, length);
            if (remote)
            {
                std::string text;
                for (uint32_t i = 0; i < length; ++i)
                    text += HexByte(bytes[i]);
                delete[] bytes;
                StandInNode::Print("bytes " + std::to_string(data->node) + " " + text);
                return;
            }
            bool whole = true;
            for (uint32_t i = 0; i < length; ++i)
                whole = whole && bytes[i] == PatternByte(i, length);
            delete[] bytes;
            StandInNode::Print("received " + std::to_string(length) + " from " + std::to_string(data->node) +
                               (whole ? " OK" : " BAD"));
        }
    }

private:
    const bool echo;
    const bool quiet;
    std::mutex answerLock;
    std::condition_variable answered;
    uint32_t answers = 0;
    // The ping that runs: its count (0: none), destination, length and client.
    uint32_t pings = 0;
    uint32_t pingDestination = 0;
    uint32_t pingLength = 0;
    int32_t pingClient = -1;
    // The time of the last send of the ping and the round trips so far.
    std::chrono::steady_clock::time_point lastSent;
    std::vector<std::chrono::steady_clock::duration> roundTrips;
};
} // namespace

int main(int argc, char** argv)
{
    if (!StandInNode::ReadCommandLine(argc, argv, "VeltoBusNode"))
        return 2;
    const CmdLineParams options(GetCmdLineParams());
    remote = options.HasWord("/REMOTE");
    if (remote)
        channel = 8;
    StandInNode standIn;
    VeltoNetwork& network = standIn.Network();
    VeltoNode& node = standIn.Node();
    BusClient client(options.HasWord("/ECHO"), options.HasWord("/QUIET"));
    const int32_t clientPid = OSUtil::CreateProcess(&client, "BusClient", 8192, 18, 0, 0);
    client.nodePid = node.GetPid();
    OSUtil::StartProcess(clientPid);
    OSUtil::Send(new VeltoGenericRegSig(clientPid, channel), node.GetPid());
    if (remote)
        node.DeclareDeviceAttribute(0x10);
    node.SendStart();
    StandInNode::Print("started");
    if (options.HasWord("/LAN"))
    {
        const VeltoLanCtrl* lan = network.GetBusInterface()->GetLanController();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (lan != nullptr && lan->GetListenPort() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        StandInNode::Print("lan " + std::to_string(lan != nullptr ? lan->GetListenPort() : 0));
    }

    std::string line;
    while (std::getline(std::cin, line))
    {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "quit")
            break;
        uint32_t destination = 0;
        uint32_t length = 0;
        uint32_t count = 0;
        std::string hex;
        if (command == "send" && (words >> destination >> length) && length <= 0xFFFF)
            OSUtil::Send(PatternData(destination, length, clientPid), node.GetPid());
        else if (command == "bytes" && (words >> destination >> hex) && hex.size() / 2 <= 0xFFFF)
            OSUtil::Send(HexData(destination, hex, clientPid), node.GetPid());
        else if (command == "ping" && (words >> destination >> count >> length) && length <= 0xFFFF)
            StandInNode::Print("ping " + client.Ping(destination, count, length, clientPid));
    }
    (void)OSUtil::KillProcess(clientPid);  // another process, no time limit: never false
    return 0;
}

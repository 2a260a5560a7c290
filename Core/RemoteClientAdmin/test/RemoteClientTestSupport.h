#pragma once

#include "ConnectSig.h"
#include "FunctionProcess.h"
#include "OSUtilSignal.h"
#include "DisconnectSig.h"
#include "InstructionSignal.h"
#include "ListDeclaration.h"
#include "ListDeclarationSettingSignal.h"
#include "ParElemKinds.h"
#include "ProcessTestSupport.h"
#include "RegUserSig.h"
#include "RemoteClientClosedSig.h"
#include "RemoteClientOpenSig.h"
#include "RemoteSig.h"
#include "ServiceInfoSig.h"
#include "SignalType.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Test helpers of the remote-client administration: a process that plays the broker or a client and
// writes what it receives as short texts, and the signals that the tests feed.

// The text of a signal the administration sends: "Connect <module>", "Disconnect <rsid>", "Open <module>
// <index> <rsid>", "Closed <rsid>", "Setup <server>", "User <service>", "Line <instruction>", "Listing <keyword> <front part>", "Remote
// <rsid>", else the class name (socket ids in hexadecimal).
inline std::string Describe(SigBase* signal)
{
    char rsid[16];
    const auto hex = [&](uint16_t value) {
        std::snprintf(rsid, sizeof rsid, "%x", value);
        return std::string(rsid);
    };
    if (auto* connect = signalCast<ConnectSig>(signal))
        return "Connect " + connect->moduleId;
    if (auto* disconnect = signalCast<DisconnectSig>(signal))
        return "Disconnect " + hex(disconnect->rsid);
    if (auto* open = signalCast<RemoteClientOpenSig>(signal))
        return "Open " + open->moduleId + " " + std::to_string(open->index) + " " + hex(open->rsid);
    if (auto* closed = signalCast<RemoteClientClosedSig>(signal))
        return "Closed " + hex(closed->rsid);
    if (auto* setup = signalCast<TotabSignal>(signal))
        return std::string("Setup ") + setup->getStr(1, 0);
    if (auto* user = signalCast<RegUserSig>(signal))
        return "User " + (user->services.empty() ? std::string() : user->services[0].serviceName);
    if (auto* line = signalCast<InstructionSignal>(signal))
        return "Line " + line->getInstruction();
    if (auto* listing = signalCast<ListDeclarationSettingSignal>(signal))
    {
        const std::unique_ptr<ListDeclaration> declaration(listing->takeDeclaration());
        return "Listing " + declaration->keyword + " " + std::to_string(declaration->frontPart ? 1 : 0);
    }
    if (auto* remote = signalCast<RemoteSig>(signal))
        return "Remote " + hex(remote->rsid);
    return signal->getType().getName();
}

// A process that writes every signal it is given as its text and frees it.
class SignalTexts
{
public:
    explicit SignalTexts(const char* name, int32_t block = 0) : block(block)
    {
        process.onSignal = [this](SigBase* signal) {
            std::lock_guard<std::mutex> guard(lock);
            if (signalCast<ProbeSig>(signal) != nullptr)
                ++marks;
            else
                texts.push_back(Describe(signal));
            signal->free();
        };
        scoped = std::make_unique<ScopedProcess>(process, name, block);
    }
    ~SignalTexts() { scoped.reset(); }

    int32_t pid() const { return scoped->pid; }
    // The texts received since the last call, once everything sent before the call has come (a mark
    // sent from the block passes the queue after it).
    std::vector<std::string> Take()
    {
        const size_t before = Marks();
        FunctionProcess marker("SignalTextsMark", [&] { OSUtil::Send(new ProbeSig(), pid()); }, block);
        EXPECT_TRUE(WaitUntil([&] { return marker.Finished() && Marks() > before; }));
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> fresh(texts.begin() + static_cast<std::ptrdiff_t>(seen), texts.end());
        seen = texts.size();
        return fresh;
    }

private:
    size_t Marks()
    {
        std::lock_guard<std::mutex> guard(lock);
        return marks;
    }

    int32_t block;
    RecordingProcess process;
    std::mutex lock;
    std::vector<std::string> texts;
    size_t marks = 0;
    size_t seen = 0;
    std::unique_ptr<ScopedProcess> scoped;
};

// "REMOTECLIENT:SETUP" with its arguments as the parser hands it on (index -1: not given).
inline TotabSignal* SetupCommand(const std::string& service, const std::string& server, int32_t index = -1)
{
    auto* command = new TotabSignal(17000);
    auto head = std::make_unique<ParElemStr>(service.c_str(), ParElem::DIR_INOUT, false, 1, false);
    auto second = std::make_unique<ParElemStr>(server.c_str(), ParElem::DIR_INOUT, false, 1, false);
    auto third = std::make_unique<ParElemInt>(index, ParElem::DIR_INOUT, true, 1, false);
    third->setGiven(index != -1);
    second->setNext(std::move(third));
    head->setNext(std::move(second));
    command->setArgList(std::move(head));
    return command;
}

// The broker's list of the modules that offer service.
inline ServiceInfoSig* OfferedBy(const std::string& service, const std::string& modules)
{
    auto* info = new ServiceInfoSig();
    info->services.push_back({service, modules, -1, 1});
    return info;
}

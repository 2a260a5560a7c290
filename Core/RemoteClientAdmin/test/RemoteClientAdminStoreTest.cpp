#include "AdminCore.h"
#include "ConnectSig.h"
#include "NVRAMHandlerProcess.h"
#include "FileSystemTestRoot.h"
#include "PanicRecorder.h"
#include "RegisterNotReadyBitSig.h"
#include "RegisterStartFilterSig.h"
#include "TraceForced.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The administration's configuration across restarts of its core on the same files, its stop, its
// registrations with the list unit and the private not-ready bits of a module.
namespace
{
using Texts = std::vector<std::string>;

const std::string SERVICE = "PressureLimit";
const std::string A = "P5160K:DEAAB00001";
const std::string B = "P5160K:DEAAB00002";
const TestClient::Registration STORED{SERVICE, 3300, true, 2, true};

std::string Teardown(const std::string& server = "")
{
    return "REMOTECLIENT:TEARDOWN \"" + SERVICE + "\"" + (server.empty() ? "" : ", \"" + server + "\"");
}
std::string SetupLine(const std::string& server, const std::string& index)
{
    return "REMOTECLIENT:SETUP \"" + SERVICE + "\", \"" + server + "\", " + index;
}

class RemoteClientAdminStoreTest : public ::testing::Test
{
protected:
    // A core with the client, started through INIT phase 6 (the stored setups replayed and answered),
    // with the trace of the client records collected.
    void Start(const TestClient::Registration& registration = STORED)
    {
        if (core)
            core->Stop();
        output.reset();
        core.reset();
        // Each start decides anew whether the stored blocks count, as a start of the program does.
        NVRAMHandlerProcess::resetFirstStartResult();
        core = std::make_unique<AdminCore>(std::vector<TestClient::Registration>{registration});
        output = std::make_unique<TraceBlockOutput>(core->block, "RemoteStoreTrace");
        output->Run([] {
            TraceServer::ExecuteCommand("set RemoteClient stream");
            TraceServer::ExecuteCommand("set RemoteClientAdminProcess stream");
        });
        core->Init();
        core->Settle();
    }
    // The texts written to the block, in order, as the trace names them. The administration's lines
    // are on their way to the output once it has settled; a marker written after them arrives after them.
    Texts Stored()
    {
        core->Settle();
        const std::string marker = "stored until here " + std::to_string(++markers);
        output->Run([&] { TRACE_FORCE_STREAM(marker); });
        EXPECT_TRUE(Traced(marker));
        const std::string head = "RemoteClient::refreshMyServersListInNVRam(): " + SERVICE + " ";
        Texts stored;
        for (const std::string& line : output->Lines())
        {
            const size_t at = line.find(head);
            if (at != std::string::npos)
                stored.push_back(line.substr(at + head.size()));
        }
        return stored;
    }
    bool Traced(const std::string& text)
    {
        return WaitUntil([&] {
            const Texts lines = output->Lines();
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.find(text) != std::string::npos; });
        });
    }
    Texts Configured() { return core->List("RCA_CONFIGURED_SERVERS_IDX:", SERVICE); }
    // What the reader answers once it answers expected, or when the wait ends: after a start the stored
    // setups replay through the parser and the client's approval, after the start has settled.
    static Texts Once(const Texts& expected, const std::function<Texts()>& reader)
    {
        Texts now;
        (void)WaitUntil([&] {
            now = reader();
            return now == expected;
        });
        return now;
    }

    FileSystemTestRoot root;
    TraceServerFixture server;
    std::unique_ptr<AdminCore> core;
    std::unique_ptr<TraceBlockOutput> output;
    int markers = 0;

    void TearDown() override
    {
        output.reset();
        core.reset();
    }
};

TEST_F(RemoteClientAdminStoreTest, StoredServersComeBackAfterARestartAndAreApprovedAgain)
{
    Start();
    // Nothing stored yet: the client that accepts AUTO starts in AUTO mode.
    EXPECT_TRUE(Traced("RemoteClient::initNVRamInfo( " + SERVICE + " )"));
    // The set-up to AUTO goes through the parser after the trace.
    const Texts autoMode{"RCA_CONFIGURED_SERVERS_IDX:" + SERVICE, "AUTO", ""};
    EXPECT_TRUE(WaitUntil([&] { return Configured() == autoMode; })) << Configured().size();
    // In AUTO mode the block keeps the entry of "AUTO" alone.
    EXPECT_EQ(Texts{"AUTO:1;"}, Stored());

    EXPECT_EQ("RA 00000", core->Ask(Teardown()).substr(0, 8));
    EXPECT_EQ("RA 00000", core->Ask(SetupLine(A, "2")).substr(0, 8));
    EXPECT_EQ("RA 00000", core->Ask(SetupLine("p5160k:deaab00002", "100")).substr(0, 8));
    EXPECT_EQ((Texts{"AUTO:1;", "AUTO_OFF:1;", A + ":2;", A + ":2;" + B + ":100;"}), Stored());

    Start();
    const Texts replayed{"RCA_CONFIGURED_SERVERS_IDX:" + SERVICE, A + ",2", B + ",100", ""};
    EXPECT_EQ(replayed, Once(replayed, [&] { return Configured(); }));
    // Each replayed setup was approved again and stored again as it was.
    EXPECT_EQ((Texts{A + ":2;", A + ":2;" + B + ":100;"}), Stored());
    EXPECT_EQ("RemoteServerMissing", core->MachineState());
    EXPECT_EQ(std::make_pair(std::string("remote server missing"), true), core->NotReady());

    // A teardown of every server stores that automatic connection is off, which a restart keeps.
    EXPECT_EQ("RA 00000", core->Ask(Teardown()).substr(0, 8));
    Start();
    // The list is empty before the replay as well: what the replayed teardown stores tells its end.
    EXPECT_EQ((Texts{"AUTO_OFF:1;"}), Once({"AUTO_OFF:1;"}, [&] { return Stored(); }));
    EXPECT_EQ((Texts{"RCA_CONFIGURED_SERVERS_IDX:" + SERVICE, ""}), Configured());
    EXPECT_EQ("RemoteClientAdmin_Ready", core->MachineState());
}

TEST_F(RemoteClientAdminStoreTest, OnlyWholeEntriesThatFitTheBlockAreStored)
{
    Start({SERVICE, 3300, true, 2, false});
    EXPECT_EQ("RA 00000", core->Ask(SetupLine(A, "100")).substr(0, 8));
    EXPECT_EQ("RA 00000", core->Ask(SetupLine(B, "100")).substr(0, 8));
    // Two entries with three-digit indexes take 44 bytes; the block of two places holds 42.
    EXPECT_EQ((Texts{A + ":100;", "no room for " + B + ":100;", A + ":100;"}), Stored());
    EXPECT_TRUE(Traced("RemoteClient::refreshMyServersListInNVRam(): " + SERVICE + " no room for " + B + ":100;"));

    Start({SERVICE, 3300, true, 2, false});
    const Texts replayed{"RCA_CONFIGURED_SERVERS_IDX:" + SERVICE, A + ",100", ""};
    EXPECT_EQ(replayed, Once(replayed, [&] { return Configured(); }));
}

TEST_F(RemoteClientAdminStoreTest, AfterTheStopCommandsAndListsGoBackAndServersAreDroppedSilently)
{
    Start({SERVICE, 3300, true, 2, false});
    EXPECT_EQ("RA 00000", core->Ask(SetupLine(A, "1")).substr(0, 8));
    core->FromBroker(OfferedBy(SERVICE, A));
    auto* answer = new ConnectSig(SERVICE, A);
    answer->rsid = 0x8001;
    core->FromBroker(answer);
    core->Settle();
    (void)core->ToBroker();
    ASSERT_EQ(1u, core->Client().Connections().size());

    core->DeInit(1, 1);
    EXPECT_EQ(Texts{}, core->List("RCA_REMOTE_SERVICES"));
    // The command goes back to the parser as it came: it never reaches the client.
    EXPECT_NE("RA 00000", core->Ask(SetupLine(B, "2")).substr(0, 8));
    core->DeInit(2, 5);
    EXPECT_EQ(Texts{}, core->ToBroker());
    EXPECT_EQ(1u, core->Client().Connections().size());
    EXPECT_EQ((Texts{A + ":1;"}), Stored());

    Start({SERVICE, 3300, true, 2, false});
    const Texts replayed{"RCA_CONFIGURED_SERVERS_IDX:" + SERVICE, A + ",1", ""};
    EXPECT_EQ(replayed, Once(replayed, [&] { return Configured(); }));
}

TEST_F(RemoteClientAdminStoreTest, TheTwelveKeywordsAreDeclaredInTheirOrder)
{
    Start();
    const Texts expected = {
        "Listing RCA_REMOTE_SERVICES 0",        "Listing RCA_POSSIBLE_SERVERS 0",
        "Listing RCA_POSSIBLE_SERVERS: 1",      "Listing RCA_CONFIGURED_SERVERS 0",
        "Listing RCA_CONFIGURED_SERVERS: 1",    "Listing RCA_MISSING_SERVERS 0",
        "Listing RCA_MISSING_SERVERS: 1",       "Listing RCA_NOTREADY 0",
        "Listing RCA_CONFIGURED_SERVERS_IDX 0", "Listing RCA_CONFIGURED_SERVERS_IDX: 1",
        "Listing RCA_MISSING_SERVERS_IDX 0",    "Listing RCA_MISSING_SERVERS_IDX: 1"};
    EXPECT_EQ(expected, core->listUnit.Take());
}

TEST_F(RemoteClientAdminStoreTest, AModuleGetsOnePrivateNotReadyBitAndOnePrivateStartFilter)
{
    core = std::make_unique<AdminCore>(std::vector<TestClient::Registration>{{SERVICE, 3300, false, 2, false}});
    PanicRecorder panics;
    core->FromBroker(new RegisterNotReadyBitSig(RemoteClientAdminProcess::NO_BIT));
    core->FromBroker(new RegisterNotReadyBitSig(RemoteClientAdminProcess::NOT_READY_BIT));
    core->FromBroker(new RegisterNotReadyBitSig(40));
    core->FromBroker(new RegisterStartFilterSig(3710, 3510, 41));
    core->Init(1, 6);
    core->Settle();
    EXPECT_EQ(Texts{}, [&] {
        Texts texts;
        for (const auto& report : panics.Reports())
            texts.push_back(report.text);
        return texts;
    }());
    EXPECT_EQ("RA 00000", core->Ask(SetupLine(A, "1")).substr(0, 8));
    EXPECT_EQ(std::make_pair(std::string("remote server missing,remote server missing"), true), core->NotReady());
    // The first filter that holds answers.
    EXPECT_EQ(std::make_pair(0, 3702), core->Start());

    core->FromBroker(new RegisterNotReadyBitSig(40));
    core->FromBroker(new RegisterStartFilterSig(3710, 3510, 42));
    core->Settle();
    ASSERT_EQ(2u, panics.Reports().size());
    EXPECT_EQ("RemoteClientAdminProcess::sigHandler( RegisterNotReadyBitSig* ): core 125 private 40 2nd private 40",
              panics.Reports()[0].text);
    EXPECT_EQ("RemoteClientAdminProcess::sigHandler( RegisterStartFilterSig* ): core 125 private 41 2nd private 42",
              panics.Reports()[1].text);
}
}  // namespace

#include "DiagController.h"
#include "RunningHost.h"
#include "RunningHub.h"
#include "RunningSlaveHost.h"
#include "TestFolder.h"
#include "TorvilanController.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

// The solvent and valve module's slave announces its firmware's revision on the bus when it asks to be
// hosted ("type:serial:revision"); the hosted core takes that revision as its core version text, from
// which its parts learn what the slave's firmware offers: the reset record of the slave's memory (from
// firmware 001.02 on), the purge pump's tag (from core revision 001.02 on) and the EEPROM jobs of the
// slave's tags (from core revision 001.03 on). The slave is started from the program's debug shell, the
// hosted core driven by a controller on port 9100.
namespace
{
constexpr char SLAVE_TYPE[] = "P5107K";
// The purge pump's state when the module has none ("ACT:PPMP?"), and its not-ready bit while a partner
// needs it ("purge pump missing").
constexpr char PUMP_MISSING[] = "RA 00000 ACT:PPMP 5";
constexpr char PUMP_OFF[] = "RA 00000 ACT:PPMP 0";
constexpr long MISSING_BIT = 1L << 27;

// The number behind the last blank of an answer.
long Value(const std::string& answer) { return std::stol(answer.substr(answer.rfind(' ') + 1)); }

// The program on a hub of the test's own, its slave started from the debug shell with the revision
// given (none: the id text of a "/SLAVE" option); ready once the slave's core has passed its INIT phase 6.
struct AnnouncedSlave
{
    AnnouncedSlave(const std::string& name, unsigned address, const std::string& revision)
        : pipe(name + "-" + std::to_string(::getpid())), hub(StartHub(pipe)), root(name),
          host(root, address, {"/PIPE", pipe})
    {
        if (!host.Ready())
            return;
        ChildProcess& program = host.Program();
        program.Type("ton");
        program.Type("set Hosting stream");
        const std::string id =
            std::string(SLAVE_TYPE) + ":" + RunningHost::SERIAL + (revision.empty() ? "" : ":" + revision);
        program.Type("call VeltoRouterStartSlave(\"" + id + "\")");
        ready = program.WaitForErrorText(HostedCoreStartedLine(SLAVE_TYPE, RunningHost::SERIAL),
                                         RunningHost::START_WAIT_MS);
    }
    ~AnnouncedSlave() { StopHub(hub); }

    std::string pipe;
    std::unique_ptr<ChildProcess> hub;
    TestFolder root;
    RunningHost host;
    bool ready = false;
};

TEST(PelkoHostTorvilanRevisionTest, TheHostedCoreLearnsFromTheAnnouncedRevisionWhatTheSlavesFirmwareOffers)
{
    // What "TAG:STAT?" answers for the pump's tag once "TAG:ACT" has taken it (none: the tag is not there),
    // and whether the pump's tag made the pump count as missing.
    const struct
    {
        const char* revision;
        bool resetRecord;
        const char* activatedTag;
        bool pumpMissing;
    } cases[] = {
        // No revision announced: nothing is known of the firmware; the pump has no tag and is taken as there.
        {"", false, nullptr, false},
        // A firmware that keeps a reset record, on a core before the pump's tag: the pump is taken as there.
        {"009.01-001.01", true, nullptr, false},
        // The pump's tag is asked, but the slave's tags get no EEPROM jobs before core revision 001.03: the
        // tag is made active at once, never ready, and the pump counts as missing.
        {"009.01-001.02", true, "Active", true},
        // The slave serves the tag's EEPROM jobs: the start-up's probes read the tag through the slave, find it
        // ready and take the pump as there.
        {"009.01-001.03", true, "Ready", false},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.revision);
        AnnouncedSlave started("PelkoHostTorvilanRevision", 253, each.revision);
        ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
        ChildProcess& program = started.host.Program();
        EXPECT_TRUE(
            program.WaitForErrorText(std::string("Hosting request for: ") + SLAVE_TYPE + " [" + each.revision + "]"))
            << program.ErrorOutput();

        TorvilanController module(started.host);
        ASSERT_TRUE(module.Opened()) << program.ErrorOutput();
        if (each.activatedTag == nullptr)
        {
            EXPECT_EQ("RA 00000 TAG:TAGS \"Valve1, Valve2\"", module.Ask("TAG:TAGS?"));
        }
        else
        {
            EXPECT_EQ("RA 00000 TAG:TAGS \"PUMP, Valve1, Valve2\"", module.Ask("TAG:TAGS?"));
            EXPECT_EQ("RA 00000 TAG:ACT \"PUMP\"", module.Ask("TAG:ACT \"PUMP\""));
            const std::string activated = std::string("RA 00000 TAG:STAT \"PUMP\",\"") + each.activatedTag + "\"";
            EXPECT_EQ(activated, module.AskUntil(program, "TAG:STAT? \"PUMP\"", activated));
        }
        // Needed: a missing pump makes the module not ready with the pump's bit once the start-up has judged
        // it; a pump that is there comes up off, and the bit stays clear.
        EXPECT_EQ("RA 00000 NEED:PPMP 1", module.Ask("NEED:PPMP 1"));
        if (each.pumpMissing)
        {
            EXPECT_TRUE(WaitUntil([&] { return (Value(module.Ask("ACT:NRDY?")) & MISSING_BIT) != 0; }))
                << program.ErrorOutput();
            EXPECT_EQ(PUMP_MISSING, module.Ask("ACT:PPMP?"));
        }
        else
        {
            EXPECT_EQ(PUMP_OFF, module.AskUntil(program, "ACT:PPMP?", PUMP_OFF));
            EXPECT_EQ(0, Value(module.Ask("ACT:NRDY?")) & MISSING_BIT);
        }

        DiagController diag(started.host, SLAVE_TYPE);
        ASSERT_TRUE(diag.Opened());
        EXPECT_EQ("RA 00001 DIAG:LIST \"RESET\"", diag.Ask("DIAG:LIST \"RESET\""));
        std::string listing;
        for (const std::string& page : diag.Pages())
            listing += page;
        EXPECT_EQ(each.resetRecord, listing.find("dummy reset reason") != std::string::npos) << listing;
        EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    }
}
}  // namespace

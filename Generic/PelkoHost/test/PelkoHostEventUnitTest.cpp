#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <sys/wait.h>

// A controller on port 9100 opens the event unit of a module core and asks for the recorded errors and
// the names of event numbers, as an instrument-control program does.
namespace
{
TEST(PelkoHostEventUnitTest, TheEventUnitGreetsReportsStartUpAndTheCatalogueNamesEvents)
{
    TestFolder root("PelkoHostEventUnit");
    RunningHost host(root, 70);
    ASSERT_TRUE(host.Ready());
    const std::map<std::string, int> processes = host.ProcessCounts();
    EXPECT_EQ(2, processes.count("EvCuProcess") != 0 ? processes.at("EvCuProcess") : 0) << "one in each module core";
    HostController controller(host);
    const uint16_t events = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
    ASSERT_NE(HostController::REFUSED, events);
    controller.Send(TavokGrant(events));
    const std::string opened = controller.AnswerOn(events);
    EXPECT_TRUE(std::regex_match(opened, std::regex("EC 00003, [0-9]+, 0"))) << opened;

    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {
        {"~ERR?", "RA 00000 ~ERR \"no error\""},
        {"~EV? 10210",
         "RA 00000 ~EV 10210,\"COLD_STARTED\",\"EV 10210 <out time_of_coldstart:Time_in_SecsSince1970>\","
         "\"EV_COLD_STARTED\""},
        {"~EV? 62", "RA 00000 ~EV 62,\"TIMEOUT\",\"EE 00062\",\"EV_TIMEOUT\""},
        {"~EV? 1", "RA 00000 ~EV 1,\"\",\"\",\"\""},
    });
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}
}  // namespace

#include "HostListings.h"
#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>

// A controller on port 9100 asks the module core for listings: the request goes in on an IN unit, the
// lines come out on the controller's LI unit, headed by the listing's title and its time stamp.
namespace
{
TEST(PelkoHostListTest, MethodsSettingsAndRepetitionsAreListedOnTheListUnit)
{
    TestFolder root("PelkoHostList");
    RunningHost host(root, 72);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened()) << host.Program().ErrorOutput();
    EXPECT_EQ("LIX0000 METH, T\n\n", listings.List("METH"));
    EXPECT_EQ("RA 00000 FILE:ANNO \"first\"", listings.Ask("FILE:ANNO \"first\""));
    EXPECT_EQ("RA 00000 FILE:SAVE \"m1\",\"HOME,TT\",3", listings.Ask("FILE:SAVE \"m1\""));
    EXPECT_EQ("RA 00000 CONFIG:SET \"Column\",\"C18\"", listings.Ask("CONFIG:SET \"Column\",\"C18\""));
    // The file is written once the save's list jobs are answered.
    EXPECT_TRUE(WaitUntil([&] { return listings.Ask("FILE:FIRS?") == "RA 00000 FILE:FIRS \"m1\""; }));
    EXPECT_EQ("LIX0001 METH, T\n\"m1\",\"first\";\n", listings.List("METH"));
    // The list unit ends each line with ";".
    EXPECT_EQ("LIX0001 INSTRUMENT_SETTINGS, T\nColumn;\n", listings.List("INSTRUMENT_SETTINGS"));
    EXPECT_EQ("LIX0001 TARP, T\n// Timed Analysees RePetitions:;TARP:STRT 0.00,0.00,0,0;TARP:STOP;TARP:MAP 0;\n",
              listings.List("TARP"));
}
}  // namespace

/*
 * Checks the registration signal, which is filled with services and then emptied one at a time,
 * and the connection record, which is built from an open signal and written as text. Reading a
 * registration removes what it returns and ends with an entry whose name is empty, so the loop
 * here relies on that entry as its end mark. The tests hold the signals in SignalHandle and start
 * no process.
 */
#include "RegisterForRemoteServiceSig.h"
#include "RemoteClientOpenSig.h"
#include "RemoteConnectionInfo.h"
#include "SignalHandle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The signals and records that pass between client processes and the administration.
namespace
{
TEST(RemoteClientSignalsTest, ARegistrationHandsOutItsServicesByNameAndKeepsTheFirstEntryOfAName)
{
    SignalHandle<RegisterForRemoteServiceSig> registration(new RegisterForRemoteServiceSig());
    registration->Fill("Temperature", 1, true, 3, true);
    registration->Fill("PressureLimit", 2, false, 1, false);
    registration->Fill("Temperature", 9, false, 5, false);
    std::vector<std::string> names;
    // The loop ends because takeNextService gives up the entry it returns; the empty name it
    // yields once nothing is left is the stop condition.
    for (auto next = registration->takeNextService(); !next.name.empty(); next = registration->takeNextService())
    {
        names.push_back(next.name);
        if (next.name == "Temperature")
        {
            EXPECT_EQ(1, next.registration.changeEvent);
            EXPECT_TRUE(next.registration.useNVRam);
            EXPECT_EQ(3, next.registration.maxServers);
            EXPECT_TRUE(next.registration.autoConnectAllowed);
        }
    }
    // Three fills give two names, in the order of the names and not of the fills. The second
    // "Temperature" neither replaces the first nor adds an entry.
    EXPECT_EQ((std::vector<std::string>{"PressureLimit", "Temperature"}), names);
    // Asking once more after the end is allowed and gives the defaults again, where maxServers is
    // 1 and not 0.
    const RegisterForRemoteServiceSig::Service none = registration->takeNextService();
    EXPECT_EQ(0, none.registration.changeEvent);
    EXPECT_FALSE(none.registration.useNVRam);
    EXPECT_EQ(1, none.registration.maxServers);
    EXPECT_FALSE(none.registration.autoConnectAllowed);
}

TEST(RemoteClientSignalsTest, AnEmptyServiceNameEndsTheRegistration)
{
    SignalHandle<RegisterForRemoteServiceSig> registration(new RegisterForRemoteServiceSig());
    registration->Fill("", 1, false, 1, false);
    registration->Fill("PressureLimit", 2, false, 1, false);
    // The empty name comes out ahead of "PressureLimit", so a loop like the one above would take
    // nothing from this registration.
    EXPECT_EQ("", registration->takeNextService().name);
}

TEST(RemoteClientSignalsTest, AConnectionIsWrittenWithItsSocketIdOnlyWhenItHasOne)
{
    RemoteConnectionInfo info;
    EXPECT_EQ(", , Idx=0", info.text());
    EXPECT_EQ(-1, info.adminPid);
    SignalHandle<RemoteClientOpenSig> opened(new RemoteClientOpenSig("PressureLimit", "P5160K:DEAAB00001", 3, 0x80af, 7));
    info = RemoteConnectionInfo(*opened);
    EXPECT_EQ("PressureLimit, P5160K:DEAAB00001, Idx=3, RS-Id=0x80af", info.text());
    // The socket id is looked at when the text is made: setting it to 0 on a filled record drops
    // the RS-Id part and leaves the rest.
    info.rsid = 0;
    EXPECT_EQ("PressureLimit, P5160K:DEAAB00001, Idx=3", info.text());
}

}  // namespace

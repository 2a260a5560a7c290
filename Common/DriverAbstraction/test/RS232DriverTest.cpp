#include "DriverTestBlock.h"
#include "RS232Driver.h"
#include "TagList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using RS232DriverTest = DriverTestBlock;

struct Request
{
    uintptr_t buffer;
    uint32_t length;
    uint32_t status;
    bool operator==(const Request&) const = default;
};

// The requests as the driver reports them; the out values start as garbage so that every one is
// seen to be written.
Request TransmitOf(const RS232Driver& driver)
{
    Request request{~uintptr_t{0}, ~0u, ~0u};
    driver.GetTransmitRequest(request.buffer, request.length, request.status);
    return request;
}

Request ReceiveOf(const RS232Driver& driver)
{
    Request request{~uintptr_t{0}, ~0u, ~0u};
    driver.GetReceiveRequest(request.buffer, request.length, request.status);
    return request;
}

uintptr_t AddressOf(const void* buffer)
{
    return reinterpret_cast<uintptr_t>(buffer);
}

// An address beyond 32 bits on a 64-bit host; it is kept, never touched.
void* const HIGH_BUFFER = reinterpret_cast<void*>(~uintptr_t{0} - 0xFFF);
}  // namespace

TEST(RS232Driver, ANewDriverIsTheRS232BiosDriverWithoutRequests)
{
    RS232Driver driver;
    EXPECT_STREQ("RS232", driver.getName());
    EXPECT_EQ(0u, driver.getParameter());
    EXPECT_EQ((Request{0, 0, 0}), TransmitOf(driver));
    EXPECT_EQ((Request{0, 0, 0}), ReceiveOf(driver));
    EXPECT_FALSE(driver.TransmitAborted());
    EXPECT_FALSE(driver.ReceiveAborted());
}

TEST(RS232Driver, TransmitAndReceiveKeepTheirLastRequestAndMoveNothing)
{
    uint8_t transmit[6] = {1, 2, 3, 4, 5, 6};
    uint8_t receive[4] = {9, 9, 9, 9};
    RS232Driver driver;
    // Called as the connection does, through the driver interface.
    DriverBase& serial = driver;

    uint32_t length = 6;
    EXPECT_EQ(1, serial.Write(0, 0, transmit, &length, true));
    EXPECT_EQ(6u, length);
    EXPECT_EQ((Request{AddressOf(transmit), 6, 0}), TransmitOf(driver));
    EXPECT_EQ((Request{0, 0, 0}), ReceiveOf(driver));

    length = 4;
    EXPECT_EQ(1, serial.Read(0, 0, receive, &length, true));
    EXPECT_EQ(4u, length);
    EXPECT_EQ((Request{AddressOf(receive), 4, 0}), ReceiveOf(driver));
    EXPECT_EQ((Request{AddressOf(transmit), 6, 0}), TransmitOf(driver));

    // A later request replaces the earlier one, whatever its unit, words or wait flag.
    length = 3;
    EXPECT_EQ(1, serial.Write(7, 0x55, transmit + 3, &length, false));
    EXPECT_EQ((Request{AddressOf(transmit + 3), 3, 0}), TransmitOf(driver));
    length = 0;
    EXPECT_EQ(1, serial.Read(1, 0xFFFFFFFFu, HIGH_BUFFER, &length, false));
    EXPECT_EQ((Request{AddressOf(HIGH_BUFFER), 0, 0}), ReceiveOf(driver));

    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}), std::vector<uint8_t>(transmit, transmit + 6));
    EXPECT_EQ((std::vector<uint8_t>{9, 9, 9, 9}), std::vector<uint8_t>(receive, receive + 4));
    EXPECT_FALSE(driver.TransmitAborted());
    EXPECT_FALSE(driver.ReceiveAborted());
}

TEST(RS232Driver, AnAbortIsClearedByTheNextRequestOfItsOwnSideOnly)
{
    uint8_t buffer[2] = {};
    uint32_t length = 2;
    RS232Driver driver;

    EXPECT_EQ(1, driver.AbortTransmit(0));
    EXPECT_TRUE(driver.TransmitAborted());
    EXPECT_FALSE(driver.ReceiveAborted());
    // A receive request leaves the transmit abort set.
    EXPECT_EQ(1, driver.Read(0, 0, buffer, &length, true));
    EXPECT_TRUE(driver.TransmitAborted());
    EXPECT_EQ(1, driver.Write(0, 0, buffer, &length, true));
    EXPECT_FALSE(driver.TransmitAborted());

    EXPECT_EQ(1, driver.AbortReceive(3));
    EXPECT_TRUE(driver.ReceiveAborted());
    EXPECT_FALSE(driver.TransmitAborted());
    EXPECT_EQ(1, driver.Write(0, 0, buffer, &length, true));
    EXPECT_TRUE(driver.ReceiveAborted());
    EXPECT_EQ(1, driver.Read(0, 0, buffer, &length, true));
    EXPECT_FALSE(driver.ReceiveAborted());

    // An abort keeps the request it aborts, and a second abort changes nothing.
    EXPECT_EQ(1, driver.AbortTransmit(0));
    EXPECT_EQ(1, driver.AbortTransmit(0));
    EXPECT_EQ(1, driver.AbortReceive(0));
    EXPECT_TRUE(driver.TransmitAborted());
    EXPECT_TRUE(driver.ReceiveAborted());
    EXPECT_EQ((Request{AddressOf(buffer), 2, 0}), TransmitOf(driver));
    EXPECT_EQ((Request{AddressOf(buffer), 2, 0}), ReceiveOf(driver));
}

TEST(RS232Driver, NullBuffersAndLengthsAreKeptAsZeroWithoutHarm)
{
    const struct
    {
        bool withBuffer;
        bool withLength;
    } cases[] = {{false, true}, {true, false}, {false, false}};
    for (const auto& c : cases)
    {
        uint8_t buffer[8] = {};
        uint32_t length = 8;
        void* const given = c.withBuffer ? buffer : nullptr;
        uint32_t* const givenLength = c.withLength ? &length : nullptr;
        const Request expected{c.withBuffer ? AddressOf(buffer) : 0, c.withLength ? 8u : 0u, 0};

        RS232Driver driver;
        driver.AbortTransmit(0);
        driver.AbortReceive(0);
        EXPECT_EQ(1, driver.Write(0, 0, given, givenLength, true));
        EXPECT_EQ(1, driver.Read(0, 0, given, givenLength, true));
        EXPECT_EQ(expected, TransmitOf(driver)) << c.withBuffer << c.withLength;
        EXPECT_EQ(expected, ReceiveOf(driver)) << c.withBuffer << c.withLength;
        EXPECT_FALSE(driver.TransmitAborted());
        EXPECT_FALSE(driver.ReceiveAborted());
        EXPECT_EQ(8u, length);
    }
}

TEST_F(RS232DriverTest, TheOtherOperationsAreTheBiosOnesAndLeaveTheRequestsAlone)
{
    TraceOn("DriverBaseTrace");
    InBlock([] {
        uint8_t buffer[5] = {};
        uint32_t length = 5;
        RS232Driver driver;
        DriverBase& serial = driver;
        TagList tags(0x1000, 115200);
        EXPECT_EQ(1, serial.DriverInit());
        EXPECT_EQ(1u, driver.getOpened());
        EXPECT_EQ(1, serial.OpenUnit(0, 512, nullptr, 0, true));
        EXPECT_EQ(1, serial.SetConfig(0, &tags, true));
        EXPECT_EQ(1, serial.StartUnit(0, true));
        EXPECT_EQ(1, serial.Write(0, 0, buffer, &length, true));
        EXPECT_EQ(1, serial.Read(0, 0, buffer, &length, true));
        EXPECT_EQ(1, driver.AbortTransmit(0));
        EXPECT_EQ(1, driver.AbortReceive(0));
        EXPECT_EQ(1, serial.DeviceClass(true));
        EXPECT_EQ(1, serial.DeviceInfo(nullptr, true));
        EXPECT_EQ(1, serial.UnitInfo(0, &tags, true));
        EXPECT_EQ(1, serial.GetConfig(0, &tags, true));
        EXPECT_EQ(1, serial.SimulateInterrupt(0, true));
        EXPECT_EQ(1, serial.StopUnit(0, true));
        uint32_t value = 0;
        EXPECT_TRUE(tags.get(0x1000, value));
        EXPECT_EQ(115200u, value);
        EXPECT_EQ((Request{AddressOf(buffer), 5, 0}), TransmitOf(driver));
        EXPECT_EQ((Request{AddressOf(buffer), 5, 0}), ReceiveOf(driver));
        EXPECT_TRUE(driver.TransmitAborted());
        EXPECT_TRUE(driver.ReceiveAborted());
    });
    // Transmit, receive and the aborts trace nothing.
    EXPECT_EQ((std::vector<std::string>{
                  "biosOpen(RS232) returned 1",
                  "biosCall(RS232, OP_INIT) returned 1",
                  "biosCall(RS232, OP_OPEN, 0, 512, ..., ..., ...) returned 1",
                  "biosCall(RS232, OP_SETCONF, 0, ...) returned 1",
                  "biosCall(RS232, OP_START, 0) returned 1",
                  "biosCall(RS232, OP_DEVCLASS) returned 1",
                  "biosCall(RS232, OP_DEVINFO, ...) returned 1",
                  "biosCall(RS232, OP_UNITINFO, 0, ...) returned 1",
                  "biosCall(RS232, OP_GETCONF, 0, ...) returned 1",
                  "biosCall(RS232, OP_SIMINT, 0) returned 1",
                  "biosCall(RS232, OP_STOP, 0) returned 1",
              }),
              Lines());
}

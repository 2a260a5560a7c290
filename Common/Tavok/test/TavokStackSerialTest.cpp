#include "CmdLineParams.h"
#include "FakeRS232Driver.h"
#include "LanToTavok.h"
#include "OSUtilHunt.h"
#include "PanicRecorder.h"
#include "RS232ToTavok.h"
#include "TavokStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace
{
bool SerialTransportRuns()
{
    int32_t found = -1;
    return OSUtil::Hunt("RS232Connection", 0, &found, nullptr);
}

TEST(TavokStackSerial, OnlyTheFirstStackWithoutNocapRunsTheSerialTransport)
{
    const std::string previous = GetCmdLineParams();
    LanToTavok::SetPort(0);
    const struct
    {
        const char* commandLine;
        bool serial;
    } cases[] = {{"PelkoHost /AUTOSTART", true}, {"PelkoHost /nocap", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.commandLine);
        SetCmdLineParams(c.commandLine);
        TavokStack::markProgramStart();
        PanicRecorder panics;
        {
            TavokStack first;
            first.startProcesses(-1);
            TavokStack second;
            second.startProcesses(-1);
            EXPECT_EQ(c.serial, SerialTransportRuns());
        }
        EXPECT_FALSE(SerialTransportRuns());
        // The second stack made no second transport.
        EXPECT_TRUE(panics.Texts().empty());
    }
    LanToTavok::SetPort(LanToTavok::TAVOK_PORT);
    SetCmdLineParams(previous.c_str());
}

std::atomic<FakeRS232Driver*> madeDriver{nullptr};

std::unique_ptr<RS232Driver> MakeFakeDriver()
{
    auto driver = std::make_unique<FakeRS232Driver>();
    madeDriver = driver.get();
    return driver;
}

using Bytes = std::vector<uint8_t>;

// A unit on the line, as its head read and its body read.
void SendOnLine(FakeRS232Driver& line, const Bytes& unit)
{
    line.CompleteRead(Bytes(unit.begin(), unit.begin() + 4));
    line.CompleteRead(Bytes(unit.begin() + 4, unit.end()));
}

// The next unit written to the line that is not a flow-control frame; those before it are kept.
Bytes ReadAnswer(FakeRS232Driver& line, std::vector<Bytes>& flowFrames)
{
    for (Bytes unit = line.CompleteWrite(); unit.size() >= 4; unit = line.CompleteWrite())
    {
        if (unit[2] != 0xFF || unit[3] != 0xFF)
            return unit;
        flowFrames.push_back(unit);
    }
    return {};
}

TEST(TavokStackSerial, AControllerConnectsOverTheSerialLineAndIsAnswered)
{
    const std::string previous = GetCmdLineParams();
    SetCmdLineParams("PelkoHost /AUTOSTART");
    TavokStack::markProgramStart();
    LanToTavok::SetPort(0);
    RS232ToTavok::SetDriverMaker(&MakeFakeDriver);
    {
        TavokStack stack;
        stack.startProcesses(-1);
        stack.activate();
        RS232ToTavok::SetDriverMaker(nullptr);
        FakeRS232Driver& line = *madeDriver.load();
        line.Feed({0x00, 0x06, 0xFF, 0xFF, 0xFF, 0xFF});
        EXPECT_EQ((Bytes{0x00, 0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0x00, 0xF8, 0x01, 0xF8, 0x02}), line.CompleteWrite());

        // The controller grants one trigger on the config socket and asks for the version.
        SendOnLine(line, {0x00, 0x07, 0xFF, 0xFF, 0xF8, 0x00, 0x01});
        SendOnLine(line, {0x00, 0x05, 0xF8, 0x00, 0x11});
        std::vector<Bytes> flowFrames;
        const std::string version = "TAVOK B.02.00";
        Bytes answer = {0x00, 0x13, 0xF8, 0x00, 0x11};
        answer.insert(answer.end(), version.begin(), version.end());
        answer.push_back(0x00);
        EXPECT_EQ(answer, ReadAnswer(line, flowFrames));
    }
    LanToTavok::SetPort(LanToTavok::TAVOK_PORT);
    SetCmdLineParams(previous.c_str());
}
} // namespace

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CoreBase.h"

class MBARDriver;
class TelnetServer;
class TimeBaseInterrupt;
class TimerServer;
class USBDeviceManagerBaseKestra;
class VeltoMain;

// The part of the static core that every firmware of this system shares. Built, it has the program-wide
// handlers of failed assertions, panics and exhausted memory installed, the timer server with its time
// base, the module-base register driver and the telnet debug server running, and the module's type and
// serial number taken from the program file and the command line. In INIT phase 1 it starts the misc
// base, the two alive processes, the bus main and the CAN-slave administration. The command protocol is
// the dynamic cores': each builds its own stack beside its bus node.
//
// The platform services (shell commands, trace output, handlers, I2C driver, clock, sockets) are counted:
// they start with the first reference and stop with the last; the static core manager holds a second one
// while its thread runs. Made, driven and destroyed on the static core manager's thread.
class StaticCoreBase : public CoreBase
{
public:
    // The file of the first assertion or panic report of a run, in the file-system root.
    static constexpr const char* ASSERTION_FILE = "AssertionBufferPC.txt";
    // Assertion reports of the release firmware reach the misc base at most once in this many seconds.
    static constexpr uint32_t REPORT_INTERVAL_SECONDS = 10;

    StaticCoreBase(const std::string& coreName, int32_t coreType);
    ~StaticCoreBase() override;

    void init(InitSignal* initSignal) override;
    void deinit(DeInitSignal* deinitSignal) override;

    static void startPlatform();
    static void stopPlatform();

    // The handlers installed with the OS layer. The assertion and panic handlers write the assertion
    // file, then call the OS layer's defaults; the reporting one sends the report to the misc base.
    static int AssertionHandler(const char* file, int line);
    static int PanicHandler(const char* file, int line, const char* text);
    static int ReportingAssertionHandler(const char* file, int line);
    static void NewHandler();
    // Writes the assertion file once per run: kind "ASSERTION" or "PANIC", message empty or the text.
    static void WriteAssertionBufferPC(const char* file, int line, const char* kind, const char* message);

    // The pid of the misc base; -1 while there is none.
    static int32_t GetMiscPid();
    // The port of the telnet debug server (23 unless set; 0 takes any free port).
    static void SetTelnetPort(uint16_t port);
    // The time-out that "parse 1" switches on: PARSE_TIMEOUT_MS unless a test sets a shorter one.
    static constexpr int32_t PARSE_TIMEOUT_MS = 5000;
    static void SetParseTimeoutLength(int32_t milliseconds);

    TimerServer* getTimerServer() const { return timerServer.get(); }
    TelnetServer* getTelnetServer() const { return telnetServer.get(); }
    MBARDriver* getMbarDriver() const { return mbarDriver.get(); }
    VeltoMain* getVeltoMain() const { return veltoMain.get(); }

protected:
    // Creates the USB device manager unless the core has one: the hardware services' one when they are
    // installed (ServiceSlot<USBDeviceManagerMaker>), else the plain base.
    void createUsbDeviceManager();

private:
    // The module type from the program file, then "/TYPE" and "/SERIAL" of the command line.
    static void takeModuleIdentity();
    void initPhase1(InitSignal* initSignal);

    std::unique_ptr<VeltoMain> veltoMain;
    std::unique_ptr<USBDeviceManagerBaseKestra> usbDeviceManager;
    std::unique_ptr<TimerServer> timerServer;
    std::unique_ptr<TimeBaseInterrupt> timeBase;
    std::unique_ptr<MBARDriver> mbarDriver;
    std::unique_ptr<TelnetServer> telnetServer;
};

// The "parse" shell command: sends the instruction made of the arguments after the first to the
// parser of the calling block and prints the answer; "parse 1" and "parse 0" switch a 5 s time-out on
// and off. A host program of the library calls it by this plain name. Always 0.
extern "C" int CmdParse(int argc, char** argv);

#pragma once

#include "VersionInfoImplementationSlaveSimple.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// The version information of a hosted bus slave: its values are the slave's, fetched in INIT phase 4
// from the slave's CAN-slave proxy ("CanSlaveProxy" in the phase directory) with application messages
// of group 5, and every change made here is written back to the slave, one change at a time. The
// process "VersionInfoSlave" of the core talks to the proxy. The slave's firmware revision and options
// come from the CAN-slave administration when the implementation is made; that revision (as the slave
// announced it, "009.01-001.02") is also the core version text, empty when the slave announced none.
//
// Group-5 messages: command 0 writes a value (index, the text's bytes, a zero byte; a flag as the byte
// 1 or 0), command 1 reads one (index; the answer holds a first byte, then the text up to a zero byte or
// the end, or a flag byte), command 2 gives the host's unique id (4 bytes, most significant first).
//
// Made and destroyed on the thread of the hosted core's manager; values learned before the loading is
// done panic "too early" when read.
class VersionInfoImplementationSlaves : public VersionInfoImplementationSlaveSimple
{
public:
    static constexpr uint8_t GROUP = 5;
    static constexpr uint8_t WRITE_VALUE = 0;
    static constexpr uint8_t READ_VALUE = 1;
    static constexpr uint8_t HOST_ID = 2;
    // Waits for the administration's revision answer, for each of the connection notices and for each
    // read answer.
    static constexpr int32_t QUERY_TIMEOUT_MS = 3000;
    static constexpr int32_t CONNECT_TIMEOUT_MS = 1000;
    static constexpr int CONNECT_TRIES = 5;
    static constexpr int32_t READ_TIMEOUT_MS = 3000;
    // Tests shorten the waits and put them back.
    static void SetTimeouts(int32_t queryMs, int32_t connectMs, int32_t readMs);
    static void ResetTimeouts();

    VersionInfoImplementationSlaves(bool resident, const std::string& type, const std::string& serial);
    ~VersionInfoImplementationSlaves() override;

    // Sends the host's unique id to the slave.
    void SetHostID(const std::string& type, const std::string& serial);

    bool isConnected() const { return connected; }
    bool isLoaded() const { return loaded; }
    std::string getInterfaceRevision() const { return interfaceRevision; }
    std::string getOptions() const { return options; }

protected:
    void valueChanged(ValueIndex index, const std::string& text) override;
    void checkReadable() const override;

private:
    class Process;

    void askInterfaceRevision(const std::string& type, const std::string& serial);
    // The INIT work of the process, on its thread.
    void initPhase(int32_t phase, int32_t proxy);
    void waitForConnection();
    void load();
    // Sends a message of group 5 to the proxy on behalf of the caller.
    void sendToProxy(uint8_t command, const std::string& data) const;

    std::unique_ptr<Process> process;
    std::atomic<int32_t> proxyPid;
    std::atomic<bool> connected;
    std::atomic<bool> loaded;
    std::string interfaceRevision;
    std::string options;
};

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "AppProcess.h"
#include "Mutex.h"

class ListSignal;
class RemoteClient;
class TotabSignal;

// The remote-client administration of one block, "RemoteClientAdminProcess": one RemoteClient per
// service that the block's client processes registered. It registers the block as a user of each
// service with the broker, connects the configured servers as the broker reports them, passes the
// remote signals between clients and broker, answers the setup commands and the "RCA_" lists, keeps the
// configuration in non-volatile memory and holds the module not ready while a configured server is
// missing.
//
// Registrations wait in the queue until INIT phase 3. Its handlers run on its own thread; the shell's
// dump reads the clients under the process's lock.
class RemoteClientAdminProcess : public AppProcess
{
public:
    static constexpr int32_t TOKEN_SETUP = 17000;
    static constexpr int32_t TOKEN_TEARDOWN = 17001;
    static constexpr int32_t TOKEN_LIBRARY_SETUP = 55900;
    static constexpr int32_t TOKEN_LIBRARY_TEARDOWN = 55901;
    static constexpr int32_t REPLY_UNKNOWN_TOKEN = 506;
    static constexpr int32_t TRIGGER_READY = 445;
    static constexpr int32_t TRIGGER_NOT_READY = 446;
    static constexpr int32_t CONDITION_MISSING = 230;
    static constexpr int32_t CONDITION_PRIVATE_MISSING = 231;
    static constexpr int32_t NOT_READY_BIT = 125;
    static constexpr int32_t START_REPLY_CODE = 3702;
    static constexpr int32_t START_EVENT = 3502;
    static constexpr int32_t NO_BIT = 99999;
    static constexpr const char* NOT_READY_TEXT = "remote server missing";

    // Panics when the calling block has an administration already.
    RemoteClientAdminProcess();
    ~RemoteClientAdminProcess() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The administration of the calling process's block; none when it has none.
    static RemoteClientAdminProcess* instanceOfCurrentBlock();
    // The forced trace lines of the shell's dump, one per client.
    void dump();

    // The operations of the signal handler, under the process's lock.
    int32_t requestNewConnection(TotabSignal* command) REQUIRES(lock);
    int32_t setupNewClient(TotabSignal* command) REQUIRES(lock);
    int32_t tearDownService(TotabSignal* command) REQUIRES(lock);
    void checkReadyState() REQUIRES(lock);
    void retrieveInfoFromNVRam() REQUIRES(lock);

private:
    using Clients = std::map<std::string, std::unique_ptr<RemoteClient>>;

    // Whether the signal is one of the administration's own, handled under the lock.
    bool handleSignal(SigBase* signal) REQUIRES(lock);
    void handleCommand(TotabSignal* command) REQUIRES(lock);
    void handleRegistration(SigBase* signal) REQUIRES(lock);
    void handleList(ListSignal* list) REQUIRES(lock);
    void registerPrivateBit(SigBase* signal);
    void registerReadyRules(int32_t eventControllerPid);
    void registerCommands();
    void registerListings();
    void sendChangeEvent(const RemoteClient& client) const;
    // The family's lines: every client, or those named by arguments ignoring case.
    void listFamily(ListSignal& list, const std::string& family, bool withArguments) const REQUIRES(lock);

    bool closing = false;
    int32_t parserPid = -1;
    int32_t remoteHandlerPid = -1;
    int32_t privateNotReadyBit = NO_BIT;
    int32_t privateStartNotReadyBit = NO_BIT;
    mutable Mutex lock;
    Clients clients GUARDED_BY(lock);
};

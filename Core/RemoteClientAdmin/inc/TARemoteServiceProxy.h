#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Mutex.h"
#include "SigConsumer.h"

class RemoteSig;
class TotabSignal;

// The client side of a remote service inside a client process: it registers the service with the
// block's remote-client administration, with itself as the handler object of the signals that come
// back, answers each setup request with its owner's approval, keeps the open connections in the order
// they opened, and sends the owner's remote signals on a connection to the administration.
//
// Its signals are taken on the client process's thread; the list of connections may be read from any.
class TARemoteServiceProxy : public SigConsumer
{
public:
    // What the owning process decides and receives; every part has a default.
    struct Connection;
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // The reply code of a setup request: 0 approves it.
        virtual int32_t approveRemoteSetup(TotabSignal& setup);
        // A remote signal of one of the connections; the owner takes it.
        virtual void receiveRemoteSignal(RemoteSig* signal);
        // A connection has opened (it is in the list already); nothing by default.
        virtual void connectionOpened(const Connection& connection);
    };
    struct Connection
    {
        std::string moduleId;
        uint16_t rsid;
        int32_t index;
    };

    TARemoteServiceProxy() = default;

    // Registers the service with the administration adminPid: connections server places, changeEvent
    // the event of its changes, useNVRam the servers kept in non-volatile memory, autoConnect the
    // server "AUTO" accepted. The owner (none: every setup approved, remote signals freed) stays
    // until the proxy goes.
    void registerClient(Owner* owner, const std::string& serviceName, int32_t connections, int32_t changeEvent,
                        bool useNVRam, bool autoConnect, int32_t adminPid);
    // Sends signal on the connection rsid (0: the first one not connected).
    void sendRemoteSignal(RemoteSig* signal, uint16_t rsid);

    bool consume(SigBase* signal) override;

    std::vector<Connection> connections() const;

private:
    Owner* owner = nullptr;
    int32_t adminPid = -1;
    mutable Mutex lock;
    std::vector<Connection> open GUARDED_BY(lock);
};

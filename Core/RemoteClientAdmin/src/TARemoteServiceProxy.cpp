/*
 * Links a client process to the administration of remote services. registerClient sends the
 * registration with this proxy as the consumer of the replies, and consume then sorts what comes
 * back: setups are answered, opened and closed connections update a list under the lock, and
 * remote signals go to the owner. sendRemoteSignal needs the pid that registerClient stores, so
 * registration comes first.
 */
#include "TARemoteServiceProxy.h"

#include "OSUtilSignal.h"
#include "RegisterForRemoteServiceSig.h"
#include "RemoteClientClosedSig.h"
#include "RemoteClientOpenSig.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"
#include "SignalType.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>

namespace
{
TraceScope proxyScope("RemoteServiceClient");
}  // namespace

// By default a setup is approved; any other code refuses it.
int32_t TARemoteServiceProxy::Owner::approveRemoteSetup(TotabSignal&)
{
    return 0;
}

// The owner takes over the signal here, so an override has to free it or pass it on.
void TARemoteServiceProxy::Owner::receiveRemoteSignal(RemoteSig* signal)
{
    signal->free();
}

void TARemoteServiceProxy::Owner::connectionOpened(const Connection&) {}

void TARemoteServiceProxy::registerClient(Owner* owner, const std::string& serviceName, int32_t connections,
                                          int32_t changeEvent, bool useNVRam, bool autoConnect, int32_t adminPid)
{
    // Stored before the registration is sent, because replies may arrive on its heels and need the
    // owner.
    this->owner = owner;
    this->adminPid = adminPid;
    TRACE_STREAM(proxyScope, 1,
                 "RSRegister: " << serviceName << " #Con: " << connections << " auto: " << (autoConnect ? 1 : 0));
    auto* registration = new RegisterForRemoteServiceSig();
    registration->Fill(serviceName, changeEvent, useNVRam, connections, autoConnect);
    registration->setReplyConsumer(this);
    OSUtil::Send(registration, adminPid);
}

void TARemoteServiceProxy::sendRemoteSignal(RemoteSig* signal, uint16_t rsid)
{
    TRACE_STREAM(proxyScope, 1, "RSSendRomteSig: " << signal->getType().getName() << " to RSID: 0x" << std::hex << rsid);
    signal->rsid = rsid;
    OSUtil::Send(signal, adminPid);
}

// Returns true once the signal has been sent back, handed over or freed. On false it is untouched
// and remains the caller's.
bool TARemoteServiceProxy::consume(SigBase* signal)
{
    if (auto* setup = signalCast<TotabSignal>(signal))
    {
        // Without an owner the setup is approved. Code 0 gives ack 1, while a code such as 3651
        // gives ack 0 and travels back as the reply code.
        const int32_t code = owner != nullptr ? owner->approveRemoteSetup(*setup) : 0;
        setup->setReplyCode(code);
        setup->setAck(code == 0 ? 1 : 0);
        setup->ReturnToSender();
    }
    else if (auto* opened = signalCast<RemoteClientOpenSig>(signal))
    {
        // Copied first, because the signal is freed before the owner hears of the connection. The
        // owner is called outside the lock, so it may ask for connections() there.
        const Connection connection{opened->moduleId, opened->rsid, opened->index};
        {
            MutexLock guard(lock);
            open.push_back(connection);
        }
        signal->free();
        if (owner != nullptr)
            owner->connectionOpened(connection);
    }
    else if (auto* closed = signalCast<RemoteClientClosedSig>(signal))
    {
        {
            MutexLock guard(lock);
            auto entry = std::find_if(open.begin(), open.end(),
                                      [&](const Connection& connection) { return connection.rsid == closed->rsid; });
            // An rsid that is not in the list changes nothing.
            if (entry != open.end())
                open.erase(entry);
        }
        signal->free();
    }
    else if (signalCast<RemoteWrapperSig>(signal) != nullptr || signalCast<RemoteSig>(signal) != nullptr)
    {
        if (owner != nullptr)
            owner->receiveRemoteSignal(static_cast<RemoteSig*>(signal));
        else
            signal->free();
    }
    else
        return false;
    return true;
}

std::vector<TARemoteServiceProxy::Connection> TARemoteServiceProxy::connections() const
{
    // The lock covers the making of the copy, which the caller can then read while consume changes
    // the list.
    MutexLock guard(lock);
    return open;
}

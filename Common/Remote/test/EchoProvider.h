#pragma once

#include "KernoraRemoteSig.h"
#include "OSUtilSignal.h"
#include "PartnerMessageSig.h"
#include "RequestConnectSig.h"
#include "RunnableObject.h"

// A provider of the broker tests and benchmarks: it accepts every connection and sends every wrapper
// and remote signal it receives back on its socket through its broker. Its handler runs on its own
// process's thread.
class EchoProvider : public RunnableObject
{
public:
    int32_t broker = 0;
    void sigHandler(SigBase* signal) override
    {
        if (signalCast<RequestConnectSig>(signal) != nullptr)
            OSUtil::Reply(signal);
        else if (signalCast<PartnerMessageSig>(signal) != nullptr || signalCast<KernoraRemoteSig>(signal) != nullptr)
            OSUtil::Send(signal, broker);
        else
            signal->free();
    }
};

// Feeds arbitrary channel-8 buffers to the broker's dispatch, from a node it knows (5) or one it does
// not (9), as the first input byte says: a broker with a local provider of "GPIO", a local user that
// listens to "FC_Broadcast", and node 5 learned. Whatever the buffer, the broker drops or answers it
// and never ends the program; what it hands to local processes goes to one that frees it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "OSUtil.h"
#include "RegServiceSig.h"
#include "RegUserSig.h"
#include "RemoteHandler.h"
#include "RemoteMessage.h"
#include "RunnableObject.h"
#include "VeltoGenericDataSig.h"
#include "VeltoGenericNetSig.h"

namespace
{
// Frees whatever it is sent.
class Sink : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override { signal->free(); }
};

struct Broker
{
    Broker()
    {
        sinkPid = OSUtil::CreateProcess(&sink, "Sink", 8192, 20, 0, 0);
        OSUtil::StartProcess(sinkPid);
        // The broker's process is never started: its dispatch runs on the fuzzer's thread alone, and
        // what it sends to the bus is freed.
        handler = new RemoteHandler("P5160K:DEAAB00001");
        handler->sigHandler(new VeltoGenericNetSig(VeltoGenericNetSig::KIND_NEW_NODE, 5, 0x10, "P5160K", "DEAAB00005", 0));
        handler->sigHandler(new RegServiceSig("GPIO", sinkPid));
        auto* user = new RegUserSig(sinkPid);
        user->addService("FC_Broadcast", false, true);
        user->addService("Torvilan");
        handler->sigHandler(user);
    }
    Sink sink;
    int32_t sinkPid;
    RemoteHandler* handler;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept to the end of the run: its processes never stop.
    static Broker* broker = new Broker();
    if (size < 1 || size - 1 > UINT16_MAX)
        return 0;
    auto* message = new VeltoGenericDataSig();
    message->channel = RemoteMessage::CHANNEL;
    message->node = (data[0] & 1) != 0 ? 5 : 9;
    // Exactly the buffer's bytes, so that a read past its end is seen.
    auto* bytes = new uint8_t[size - 1 > 0 ? size - 1 : 1];
    std::memcpy(bytes, data + 1, size - 1);
    message->SetData(bytes, static_cast<uint16_t>(size - 1));
    broker->handler->sigHandler(message);
    return 0;
}

#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"

class AnaChannelSignal;
class DiagBuffer;
class QTNCanSignal;
class VeltoGenericDataSig;
class VeltoGenericNetSig;

// Carries the analysis channel (bus channel 4) between this module and the others: messages of the
// handshake go out and come in, the remote start/stop line of one module is mirrored on the others,
// and the bus partners on the channel are counted; nothing is sent while there is none. Every message
// that passes is logged in "CANA", the remote line's "not ready" in "CANR". Its handlers run on its
// own thread.
class AnaChannelRouter : public AppProcess
{
public:
    static constexpr uint32_t CHANNEL = 4;
    static constexpr uint32_t ADDRESS = 128;

    AnaChannelRouter();
    ~AnaChannelRouter() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

    // The name of a message type in the logs; "C_UNKNOWN" for the types without one.
    static const char* typeName(uint16_t type);
    // The message type of a remote-line event kind; 65535 for kinds without one.
    static uint16_t typeOfKind(int32_t kind);

private:
    void handleNetwork(VeltoGenericNetSig* signal);
    void handleReceived(VeltoGenericDataSig* signal);
    void handleRemoteLine(QTNCanSignal* signal);
    void send(uint16_t type, int32_t value, uint16_t extra);
    void log(char direction, uint16_t type, int32_t value, uint16_t extra, uint32_t node);
    void sendRemoteStart();

    int32_t nmtPid = -1;
    int32_t handlerPid = -1;
    int32_t qtnPid = -1;
    int32_t runTimerPid = -1;
    int32_t partners = 0;
    std::unique_ptr<DiagBuffer> logAna;
    std::unique_ptr<DiagBuffer> logRem;
};

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "FixedPoint.h"

class CanSlaveAppDataSig;
class ConnectSig;
class DacClockTrim;
class EventSignal;
class ListSignal;
class RemoteAnalogOutDataSig;
class RemoteAnalogOutListSig;
class ServiceInfoSig;
class TotabSignal;

// The interface box's analog output, the process "RemoteAnalogOutClient": a user of the service
// "AnalogOut" of the other modules. It learns their channel lists, connects to the channel that
// "REMA:SRC" chose once that partner's connection is confirmed and its list holds the channel, asks it
// for blocks of 10 samples every 100 ms in the range of "REMA:RANG", writes them to the box's DAC (slave
// group 130) and trims the DAC clock from the DAC's level reports. The DAC tests 1 and 2 keep the samples
// away from the DAC. It lists the channels of its confirmed partners under "REMANAOUT".
//
// All its state lives on its own thread.
class RemoteAnalogOutClient : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 18;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP = 130;
    static constexpr uint8_t BLOCK_SIZE = 10;
    static constexpr int32_t TRIGGER_SOURCE_OK = 537;
    static constexpr int32_t TRIGGER_SOURCE_MISSING = 538;
    static constexpr int32_t REPLY_NO_MODULE = 501;
    static constexpr int32_t REPLY_NO_CHANNEL = 502;

    RemoteAnalogOutClient();
    ~RemoteAnalogOutClient() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The resolution that the listing gives a channel of countsPerUnit: a power of ten near 1000 / counts.
    static double resolution(double countsPerUnit);

private:
    struct Partner
    {
        uint16_t connection = 0;
        bool listed = false;
        std::vector<uint8_t> channels;
        std::vector<std::string> names;
        std::vector<std::string> units;
        std::vector<FixedPoint> lowerLimits;
        std::vector<FixedPoint> upperLimits;
        std::vector<FixedPoint> countsPerUnit;

        // The index of the channel in the lists; -1 when it has none.
        int32_t indexOf(uint8_t channel) const;
    };

    void handleServiceInfo(const ServiceInfoSig& info);
    void handleConnect(const ConnectSig& answer);
    void handleDisconnect(uint16_t connection);
    void handleList(const RemoteAnalogOutListSig& list);
    void handleData(const RemoteAnalogOutDataSig& data) const;
    void handleLevels(const CanSlaveAppDataSig& report);
    void handleTest(int32_t mode);
    void handleCommand(TotabSignal& command);
    int32_t setSource(TotabSignal& command);
    void setRange(TotabSignal& command);
    void answerList(ListSignal& list) const;
    // The configured partner when its connection is confirmed and its list holds the configured channel.
    const Partner* readyPartner() const;
    void connect(bool start);
    void disconnect();
    void sendToDac(uint8_t command, const uint8_t* data = nullptr, uint8_t length = 0) const;
    void sendDivider() const;

    int32_t parserPid = -1;
    int32_t remotePid = -1;
    int32_t canSlaveProxyPid = -1;
    std::string ownAddress;
    std::map<std::string, Partner> partners;
    uint16_t connection = 0;
    std::string sourceAddress;
    uint8_t sourceChannel = 0;
    double rangeLow = 0.0;
    double rangeHigh = 1.0;
    std::unique_ptr<DacClockTrim> trim;
    uint8_t testMode = 0;
};

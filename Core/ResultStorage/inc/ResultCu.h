#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "CuBase.h"
#include "SignalHandle.h"

class SendResultDataSignal;
class TavokSig;

// The result unit of one controller's socket: a fixed number of buffers circulate between the result
// data process, which fills each with the next stored record of the source, and the socket, where each
// record goes out as one data frame. Every buffer travels owned by the signal that carries it; the
// unit owns the pooled signals and buffers. Runs on its process's thread only.
class ResultCu : public CuBase
{
public:
    ResultCu(uint32_t socketId, int32_t controllerId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
             int32_t resultProcess);
    ~ResultCu() override;

    // The pools: per buffer a protocol signal, a request and a buffer of size bytes.
    bool AllocBuffers(uint8_t count, uint16_t size);
    // A frame that went out comes back: its buffer asks for the next record.
    void handle(TavokSig* signal) override { ReceiveTavokSig(signal); }
    // Sends every buffer to the result data process, asking for records.
    void onOpen() override { Open(); }
    // Ends the read access at the result data process.
    void onClose() override { Close(); }

    void ReceiveTavokSig(TavokSig* signal);
    void Open();
    void Close();
    // A request that the result data process filled with a record.
    virtual void ReceiveStorageSig(SendResultDataSignal* request);

    size_t FreeSignals() const { return freeSignals.size(); }
    // Records out on the socket.
    size_t RecordsInFlight() const { return signalCount - freeSignals.size(); }

protected:
    // Sends the request's record on the socket; without a free protocol signal the request goes back
    // to the result data process with its record unsent, after the panic text.
    void SendRecord(SendResultDataSignal* request, const char* outOfSignals);
    // The request goes back to the result data process with its record: the record is not sent.
    void ReturnUnsent(SendResultDataSignal* request) const;

private:
    void AskForRecord(SignalHandle<SendResultDataSignal> request, std::unique_ptr<uint8_t[]> buffer);

    std::deque<SignalHandle<TavokSig>> freeSignals;
    std::deque<SignalHandle<SendResultDataSignal>> freeRequests;
    std::deque<std::unique_ptr<uint8_t[]>> freeBuffers;
    int32_t resultProcess;
    uint16_t bufferSize = 0;
    size_t signalCount = 0;
};

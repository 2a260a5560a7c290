#pragma once

#include <array>
#include <cstdint>

#include "SigBase.h"

// The completion sync that the issuer of a parsed command may attach to it. Sending it goes to the sync
// manager that the sequencer's resolver names, not to the pid given; without a destination it is freed.
// Any process may make and send one; the two hooks are set once by the sequencer at its start.
class SyncSignal : public SigBase
{
    TYPED_OBJECT(SyncSignal)

public:
    static constexpr uint32_t CLASS_ID = 33;

    // The pid of the sync manager that takes the signal (0: none).
    using Resolver = int32_t (*)(SyncSignal& signal);
    // Told (sending pid, sync number) before a sync is sent.
    using NotifyHook = void (*)(int32_t pid, int32_t syncNumber);

    SyncSignal();
    SyncSignal(bool flag, int32_t syncNumber, int32_t analysisStamp);
    ~SyncSignal() override;

    // Sends to the resolver's pid, whatever pid is given; frees the signal when no resolver is set, it
    // answers 0 or the sync number is 0.
    void Send(int32_t pid) override;

    // After the header: flag (1 byte), sync number, analysis stamp.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    // The form in which a sync goes to other modules over the bus: the bus sync message of the number
    // with this signal's stamp.
    std::array<uint8_t, 8> busWord(int32_t number) const;
    std::array<uint8_t, 8> busWord() const { return busWord(syncNumber); }

    static void setSyncResolver(Resolver resolver);
    static void setSyncNotifyHook(NotifyHook hook);

    bool getFlag() const { return flag; }
    void setFlag(bool value) { flag = value; }
    int32_t getSyncNumber() const { return syncNumber; }
    void setSyncNumber(int32_t number) { syncNumber = number; }
    int32_t getAnalysisStamp() const { return analysisStamp; }
    void setAnalysisStamp(int32_t stamp) { analysisStamp = stamp; }

private:
    bool flag = true;
    int32_t syncNumber = 0;
    int32_t analysisStamp = 0;
};

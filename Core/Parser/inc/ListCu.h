#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "CuBase.h"
#include "SignalHandle.h"

class ListSignal;
class TavokSig;

// One LI socket of a controller: sends the answer lines of finished list requests as protocol units,
// at most maxOutstanding of them unconfirmed; further units wait in order until confirmations come.
//
// Threads: runs on the thread of its ListCuProcess.
class ListCu : public CuBase
{
public:
    ListCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
           int32_t maxOutstanding);
    ~ListCu() override;

    // Every unit that comes back from the socket confirms one sent unit.
    void handle(TavokSig* signal) override;
    void onOpen() override;
    // Drops the units that wait.
    void onClose() override;

    // Sends every job's answer of the list: messages of at most the granted out size, each with the
    // job's title, the list's time stamp and as many answer lines as fit.
    void sendList(const ListSignal& signal);
    // Sends the unit, or keeps it until a confirmation when maxOutstanding units are on the way.
    void sendOrQueue(TavokSig* unit);

    uint32_t getOutstanding() const { return outstanding; }
    size_t getPendingCount() const { return pendingUnits.size(); }

private:
    // Packs the lines from cursor on into body (at most room - 1 bytes); true when the job's answer
    // goes on in a further message.
    bool packLines(const ListSignal& signal, uint32_t& cursor, std::string& body, int32_t room) const;
    void sendToTavok(SignalHandle<TavokSig> unit);

    std::deque<SignalHandle<TavokSig>> pendingUnits;
    int32_t maxOutstanding;
    uint32_t outstanding = 0;
};

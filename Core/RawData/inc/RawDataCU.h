#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "ResultCu.h"

class DiagCycleTime;
class TotabSignal;

// The "RAWD" result unit of a controller: it passes the stored raw-data records on to the socket,
// boundary records always (each with its cycle-time entry), signal and scan records only of the sources
// the controller selected with the "RESULT:" commands; an unselected record goes back to the result data
// process unsent. Runs on the thread of "RawDataStorageProcess".
class RawDataCU : public ResultCu
{
public:
    RawDataCU(uint32_t socketId, int32_t controllerId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
              int32_t resultProcess);
    ~RawDataCU() override;

    void ReceiveStorageSig(SendResultDataSignal* request) override;
    // A "RESULT:" command of the unit's controller; answers it, the caller returns it.
    void HandleTotab(TotabSignal& signal);

private:
    // Whether the record (header id at byte 5) is to be sent.
    bool Selected(const uint8_t* record, uint16_t length) const;

    std::set<uint16_t> selectedSignals;
    std::set<uint16_t> selectedScans;
    bool allSignals = false;
    bool allScans = false;
    std::unique_ptr<DiagCycleTime> cycleTime;
};

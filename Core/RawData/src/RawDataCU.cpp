#include "RawDataCU.h"

#include "DiagCycleTime.h"
#include "LibraryForm.h"
#include "SendResultDataSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <iterator>

namespace
{
TraceScope rawDataCuScope("RawDataCUTrace");

constexpr int32_t BAD_PARAMETER = 502;
constexpr int32_t ALL_SELECTED = 550;
constexpr size_t HEADER_ID = 5;

enum Token : int32_t
{
    STAT = 10525,
    SIG_GET = 10526,
    SIG_SET = 10527,
    SIG_ADD = 10528,
    SIG_REM = 10529,
    SCAN_GET = 10613,
    SCAN_SET = 10614,
    SCAN_ADD = 10615,
    SCAN_REM = 10616,
};

// The cycle-time names of the boundary records 1 to 4.
const char* const BOUNDARY_ENTRIES[] = {"anastart rawd to ctrl", "anastop rawd to ctrl", "runstart rawd to ctrl",
                                        "runstop rawd to ctrl"};

uint16_t sourceAt(const uint8_t* record, uint16_t length, size_t offset)
{
    return offset + 1 < length ? static_cast<uint16_t>(record[offset] << 8 | record[offset + 1]) : 0;
}

void fail(TotabSignal& signal, int32_t code)
{
    signal.setReplyCode(code);
    signal.setAck(0);
}
}  // namespace

RawDataCU::RawDataCU(uint32_t socketId, int32_t controllerId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
                     int32_t resultProcess)
    : ResultCu(socketId, controllerId, tavokPid, outSize, inSize, resultProcess),
      cycleTime(std::make_unique<DiagCycleTime>())
{
}

RawDataCU::~RawDataCU() = default;

bool RawDataCU::Selected(const uint8_t* record, uint16_t length) const
{
    if (length <= HEADER_ID)
        return true;
    const uint8_t kind = record[HEADER_ID];
    switch (kind)
    {
    case 1:
    case 2:
    case 3:
    case 4:
        cycleTime->enter(BOUNDARY_ENTRIES[kind - 1], 0);
        return true;
    case 5:
    case 6:
    case 14:
    case 15:
        return allSignals || selectedSignals.contains(sourceAt(record, length, kind <= 6 ? 14 : 10));
    case 7:
    case 8:
    case 16:
        return allScans || selectedScans.contains(sourceAt(record, length, kind <= 8 ? 14 : 10));
    default:
        return true;
    }
}

void RawDataCU::ReceiveStorageSig(SendResultDataSignal* request)
{
    TRACE_STREAM(rawDataCuScope, 4, "RawDataCU " << getSocketId() << " received SendResultDataSignal");
    uint8_t* record = nullptr;
    uint16_t length = 0;
    uint16_t capacity = 0;
    bool owns = false;
    request->TakeMessage(record, length, capacity, owns);
    request->AttachMessage(record, length, capacity, owns);
    if (!Selected(record, length))
    {
        ReturnUnsent(request);
        return;
    }
    SendRecord(request, "RawDataCU: Out of TavokSigs");
}

void RawDataCU::HandleTotab(TotabSignal& signal)
{
    const int32_t token = signal.getToken() - COMMAND_TOKEN_OFFSET;
    if (token == STAT)
    {
        if (signal.getInt(0, 0) != 0)
        {
            fail(signal, BAD_PARAMETER);
            return;
        }
        signal.setInt(static_cast<int32_t>(FreeSignals()), 1, 0);
        signal.setInt(static_cast<int32_t>(RecordsInFlight()), 1, 1);
        signal.setAck(1);
        return;
    }
    const bool scans = token >= SCAN_GET;
    std::set<uint16_t>& selection = scans ? selectedScans : selectedSignals;
    bool& all = scans ? allScans : allSignals;
    const int32_t given = signal.hasArg(0) ? signal.repeatCount(0) : 0;
    const auto value = [&](int32_t rep) { return static_cast<uint16_t>(signal.getInt(0, static_cast<uint32_t>(rep))); };
    switch (scans ? token - (SCAN_GET - SIG_GET) : token)
    {
    case SIG_GET:
        if (all)
            signal.setStr("ALL", 1, 0);
        else
        {
            uint32_t rep = 0;
            for (uint16_t number : selection)
                signal.setInt(number, 0, rep++);
        }
        break;
    case SIG_SET:
        selection.clear();
        all = given == 0;
        for (int32_t rep = 0; rep < given; ++rep)
            selection.insert(value(rep));
        break;
    case SIG_ADD:
    case SIG_REM:
        if (given == 0)
        {
            selection.clear();
            all = token == SIG_ADD || token == SCAN_ADD;
            break;
        }
        if (all)
        {
            fail(signal, ALL_SELECTED);
            return;
        }
        for (int32_t rep = 0; rep < given; ++rep)
        {
            if (token == SIG_ADD || token == SCAN_ADD)
                selection.insert(value(rep));
            else
                selection.erase(value(rep));
        }
        break;
    default:
        signal.setAck(0);
        return;
    }
    signal.setAck(1);
}

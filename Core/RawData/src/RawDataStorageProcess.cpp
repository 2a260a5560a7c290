/*
 * Process that creates the raw data units and answers totab commands for them. The controller id
 * in a command selects the unit, and signals of other types go on to ResultCuProcess. A command
 * returns to its sender whether or not a unit was found.
 */
#include "RawDataStorageProcess.h"

#include "RawDataCU.h"
#include "RawDataRecordBuffer.h"
#include "TotabSignal.h"

#include <vector>

namespace
{
constexpr int32_t NO_UNIT = 105;
}  // namespace

RawDataStorageProcess::RawDataStorageProcess()
    : ResultCuProcess("RawDataStorageProcess", "RAWD", 10, RawDataRecordBuffer::SCAN_RECORD_SIZE, 3, 1)
{
}

ResultCu* RawDataStorageProcess::CreateCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
{
    return new RawDataCU(socketId, controllerId, getTavokPid(), outSize, inSize, GetResultProcess());
}

void RawDataStorageProcess::sigHandler(SigBase* signal)
{
    auto* command = signalCast<TotabSignal>(signal);
    if (command == nullptr)
    {
        ResultCuProcess::sigHandler(signal);
        return;
    }
    // The command belongs to the one unit of the sending controller.
    std::vector<CuBase*> units;
    collectCusOfController(command->getCuId(), units);
    // No unit, or more than one, gets the NO_UNIT reply. The cast relies on CreateCu building
    // RawDataCU objects.
    if (units.size() == 1)
        static_cast<RawDataCU*>(units.front())->HandleTotab(*command);
    else
    {
        command->setReplyCode(NO_UNIT);
        command->setAck(0);
    }
    command->ReturnToSender();
}

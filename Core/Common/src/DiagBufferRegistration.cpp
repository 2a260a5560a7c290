#include "DiagBufferRegistration.h"

#include "DiagBufSignal.h"
#include "DiagPidTable.h"
#include "DiagSlaveCheck.h"

int32_t registerDiagBuffer(const std::string& name, const std::string& format, int32_t kind, int32_t lines,
                           int32_t timeMode, int32_t entrySize, const std::string& tagName)
{
    checkFlashOnSlave(kind, "FLASH diag buffers not allowed on slaves");
    const int32_t receiver = DiagPidTable::getDiagPid();
    (new BufferRegisterSignal(name, format, kind, lines, timeMode, entrySize, tagName))->Send(receiver);
    return receiver;
}

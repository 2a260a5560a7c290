#include "RawDataStorageProcess.h"

#include "RawDataRecordBuffer.h"

RawDataStorageProcess::RawDataStorageProcess()
    : ResultCuProcess("RawDataStorageProcess", "RAWD", 10, RawDataRecordBuffer::SCAN_RECORD_SIZE, 3, 1)
{
}

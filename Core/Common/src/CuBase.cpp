#include "CuBase.h"

CuBase::CuBase(uint32_t socketId, int32_t controllerId, int32_t tavokPid, uint16_t outBufferSize,
               uint16_t inBufferSize)
    : socketId(socketId), controllerId(controllerId), tavokPid(tavokPid), outBufferSize(outBufferSize),
      inBufferSize(inBufferSize)
{
}

CuBase::~CuBase() = default;

void CuBase::onOpen() {}

void CuBase::onClose() {}

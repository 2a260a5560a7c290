#include "ResidentCu.h"

#include "ResidentProc.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "Trace.h"
#include "TraceScope.h"

#include <cstring>

namespace
{
TraceScope& residentScope = ResidentProc::traceScope();
}  // namespace

ResidentCu::ResidentCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
                       const ResidentProc& process)
    : CuBase(socketId, controllerId, tavokPid, outSize, inSize), process(process)
{
}

void ResidentCu::handle(TavokSig* signal)
{
    SignalHandle<TavokSig> held(signal);
    TRACE_STREAM(residentScope, 1, "Resident: received TavokSig");
}

void ResidentCu::onOpen()
{
    TRACE_STREAM(residentScope, 1, "Resident: Open");
    process.greet(*this);
}

void ResidentCu::onClose()
{
    TRACE_STREAM(residentScope, 1, "Resident: Close");
}

void ResidentCu::sendText(const char* text) const
{
    const size_t length = std::strlen(text);
    auto* data = new uint8_t[length];
    std::memcpy(data, text, length);
    auto* unit = new TavokSig();
    unit->setKind(TavokSig::KIND_DATA);
    unit->setSid(getSocketId());
    unit->setData(data, static_cast<uint16_t>(length), true);
    unit->Send(getTavokPid());
}

#include "NVRAMHandlerSignals.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(NVRAMHandlerWriteSignal, SigBase, SignalType::KIND_SIGNAL, "NVRAMHandlerWriteSignal")
TYPED_OBJECT_DEFINE(NVRAMHandlerShutDownSignal, SigBase, SignalType::KIND_SIGNAL, "NVRAMHandlerShutDownSignal")

NVRAMHandlerWriteSignal::NVRAMHandlerWriteSignal(uint32_t storage, int32_t offset, std::vector<uint8_t> data)
    : storage(storage), offset(offset), data(std::move(data))
{
}

#include "LoadCu.h"

#include "FwUpdateDataSig.h"
#include "FwUpdateResetSig.h"
#include "LoadCuTrace.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "TavokSig.h"

#include <memory>

LoadCu::LoadCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
               int32_t updaterPid)
    : CuBase(socketId, controllerId, tavokPid, outSize, inSize), updaterPid(updaterPid)
{
}

void LoadCu::handle(TavokSig* signal)
{
    LOADCU_TRACE("received TavokSig");
    uint8_t* data = nullptr;
    uint16_t length = 0;
    signal->takeData(data, length);
    const std::unique_ptr<uint8_t[]> buffer(data);
    OSUtil::Send(new FwUpdateDataSig(buffer.get(), length), updaterPid);
    // The updater is done with the buffer when its signal comes back; everything else waits meanwhile.
    (void)ReceiveSignal<FwUpdateDataSig>(OSUtil::RECEIVE_WAIT_FOREVER);
    signal->setKind(TavokSig::KIND_DONE);
    signal->ReturnToSender();
}

void LoadCu::onOpen()
{
    LOADCU_TRACE("Open");
    OSUtil::Send(new FwUpdateResetSig(), updaterPid);
}

void LoadCu::onClose()
{
    LOADCU_TRACE("Close");
}

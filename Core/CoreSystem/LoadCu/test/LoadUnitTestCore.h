#pragma once

#include "AllocCuSig.h"
#include "AppProcess.h"
#include "InitSignal.h"
#include "LoadCuProcess.h"
#include "OSUtilSignal.h"
#include "OpenCuSig.h"
#include "Parser.h"
#include "ProcessTestSupport.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "WaitUntil.h"

#include <cstdint>
#include <cstring>
#include <memory>

// The parts of a core with the LOAD unit that its tests and its benchmark share; the caller's thread plays
// the command protocol ("Tavok").

// Makes the core's Parser and LOAD unit under an init signal that names the protocol process and the
// proxy, starts them and takes them through INIT phases 1 to 6. Called in the core's block once its
// configuration and version record are made; the init signal is the caller's to free.
inline void StartLoadUnit(int32_t block, int32_t tavokPid, int32_t proxyPid, bool local, InitSignal*& init,
                          std::unique_ptr<Parser>& parser, std::unique_ptr<LoadCuProcess>& unit)
{
    init = new InitSignal(block, 0);
    init->setPid("Tavok", tavokPid);
    init->setPid("CanSlaveProxy", proxyPid);
    AppProcess::SetInitSignal(init);
    parser = std::make_unique<Parser>();
    unit = std::make_unique<LoadCuProcess>(local);
    AppProcess::SetInitSignal(nullptr);
    parser->Start();
    unit->Start();
    for (int32_t phase = 1; phase <= 6; ++phase)
        runInitPhase(phase, init);
}

// Allocates the unit "LD" on the socket with input buffers of the size and opens it: false when the
// allocation is refused or not answered.
inline bool OpenLoadUnit(const LoadCuProcess& unit, uint32_t socket, uint16_t inBufferSize)
{
    auto* alloc = new AllocCuSig();
    alloc->setName("LD");
    alloc->setNewSid(socket);
    alloc->setCid(1);
    alloc->setOutBufferSize(0);
    alloc->setInBufferSize(inBufferSize);
    OSUtil::Send(alloc, unit.GetPid());
    SignalHandle<AllocCuSig> answer = ReceiveSignal<AllocCuSig>(WAIT_UNTIL_BOUND_MS);
    if (answer == nullptr || answer->isRejected())
        return false;
    auto* open = new OpenCuSig();
    open->setSid(socket);
    OSUtil::Send(open, unit.GetPid());
    return true;
}

// Hands the unit one data buffer of the socket with the bytes, marked for its confirmation.
inline void SendLoadData(const LoadCuProcess& unit, uint32_t socket, const char* bytes, size_t size, int32_t mark)
{
    auto* data = new uint8_t[size];
    std::memcpy(data, bytes, size);
    auto* buffer = new TavokSig();
    buffer->setKind(TavokSig::KIND_DATA);
    buffer->setSid(socket);
    buffer->setCid(mark);
    buffer->setData(data, static_cast<uint16_t>(size), true);
    OSUtil::Send(buffer, unit.GetPid());
}

#pragma once

#include "AllocCuSig.h"
#include "AppProcess.h"
#include "CloseCuSig.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OpenCuSig.h"
#include "PanicRecorder.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A block for the event unit process under test. The test's thread plays "Tavok" and the block's
// "EventController": an external process of the block, to which the process registers its unit kind,
// sends its frames and its requests, and from which the controllers' sockets are opened and closed.
class EvCuTestBlock : public ::testing::Test
{
protected:
    static constexpr int32_t PEER_PID = 0x10000640;
    static constexpr int32_t HANG_BOUND_MS = WAIT_UNTIL_BOUND_MS;

    EvCuTestBlock() : block(OSUtil::CreateBlock("EvCuTestBlock", 0, "EvCuCore", true))
    {
        RegisterExternalProcess("Tavok", PEER_PID, block);
        InBlock([&] {
            initSignal = new InitSignal(block, 0);
            initSignal->setPid("Tavok", PEER_PID);
            initSignal->setPid("EventController", PEER_PID);
        });
    }
    ~EvCuTestBlock() override
    {
        InBlock([&] { initSignal->free(); });
        UnregisterExternalProcess(PEER_PID);
        OSUtil::KillBlock(block);
        EXPECT_EQ(panics.Texts(), std::vector<std::string>{}) << "no panic from start to teardown";
    }

    // Runs body in a new process of the block and waits until it has returned.
    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("EvCuTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    // Makes the processes in the block under its init signal, then runs the INIT phases up to last.
    void StartBlock(const std::function<void()>& make, const std::function<void()>& beforePhase2, int32_t last)
    {
        InBlock([&] {
            AppProcess::SetInitSignal(initSignal);
            make();
            AppProcess::SetInitSignal(nullptr);
            runInitPhase(1, initSignal);
            beforePhase2();
            for (int32_t phase = 2; phase <= last; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    // Asks the process for a unit; true when granted.
    bool Allocate(int32_t processPid, uint32_t socketId, int32_t controllerId, uint16_t outSize)
    {
        auto* alloc = new AllocCuSig();
        alloc->setName("EV");
        alloc->setNewSid(socketId);
        alloc->setCid(controllerId);
        alloc->setOutBufferSize(outSize);
        alloc->setInBufferSize(0);
        OSUtil::Send(alloc, processPid);
        SignalHandle<AllocCuSig> answer = ReceiveSignal<AllocCuSig>(HANG_BOUND_MS);
        EXPECT_NE(answer, nullptr) << "no answer to the allocation";
        return answer != nullptr && !answer->isRejected();
    }
    // Allocates and opens a unit.
    bool Connect(int32_t processPid, uint32_t socketId, int32_t controllerId, uint16_t outSize)
    {
        if (!Allocate(processPid, socketId, controllerId, outSize))
            return false;
        auto* open = new OpenCuSig();
        open->setSid(socketId);
        OSUtil::Send(open, processPid);
        return true;
    }
    static void Disconnect(int32_t processPid, uint32_t socketId)
    {
        auto* close = new CloseCuSig();
        close->setSid(socketId);
        OSUtil::Send(close, processPid);
    }
    // The next frame that the process sends to "Tavok"; null after the bound.
    static SignalHandle<TavokSig> NextUnit(int32_t timeoutMs = HANG_BOUND_MS) { return ReceiveSignal<TavokSig>(timeoutMs); }
    // Gives a sent frame back as the transport's confirmation.
    static void Confirm(SignalHandle<TavokSig> unit, int32_t processPid)
    {
        unit->setKind(TavokSig::KIND_DONE);
        unit.release()->Send(processPid);
    }

    PanicRecorder panics;
    int32_t block;
    InitSignal* initSignal = nullptr;
};

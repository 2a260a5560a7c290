#pragma once

#include "AllocCuSig.h"
#include "AppProcess.h"
#include "CloseCuSig.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "OpenCuSig.h"
#include "PanicRecorder.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// A block for the command-unit processes under test. The test's thread plays "Tavok": an external
// process of the block, to which the unit processes register and send their units, and from which the
// controllers' sockets are opened and closed. It also plays the other processes a test names (their
// requests come to the test's thread too).
class CuUnitTest : public ::testing::Test
{
protected:
    static constexpr int32_t TAVOK_PID = 0x10000620;
    // Bound of a receive that only a hang reaches.
    static constexpr int32_t HANG_BOUND_MS = WAIT_UNTIL_BOUND_MS;

    explicit CuUnitTest(std::initializer_list<const char*> alsoPlayed = {})
        : block(OSUtil::CreateBlock("CuUnitTestBlock", 0, "CuCore", true))
    {
        RegisterExternalProcess("Tavok", TAVOK_PID, block);
        InBlock([&] {
            initSignal = new InitSignal(block, 0);
            initSignal->setPid("Tavok", TAVOK_PID);
            for (const char* name : alsoPlayed)
                initSignal->setPid(name, TAVOK_PID);
        });
    }
    ~CuUnitTest() override
    {
        InBlock([&] { initSignal->free(); });
        UnregisterExternalProcess(TAVOK_PID);
        OSUtil::KillBlock(block);
        EXPECT_EQ(panics.Texts(), std::vector<std::string>{}) << "no panic from start to teardown";
    }

    // Runs body in a new process of the block and waits until it has returned.
    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("CuUnitTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    // Makes the processes (make runs in the block, registering them for the phases), then runs the INIT
    // phases 1 to lastPhase; afterPhase1, when given, runs in the block between phases 1 and 2.
    void StartBlock(const std::function<void()>& make, int32_t lastPhase,
                    const std::function<void()>& afterPhase1 = nullptr)
    {
        InBlock([&] {
            AppProcess::SetInitSignal(initSignal);
            make();
            AppProcess::SetInitSignal(nullptr);
            for (int32_t phase = 1; phase <= lastPhase; ++phase)
            {
                runInitPhase(phase, initSignal);
                if (phase == 1 && afterPhase1)
                    afterPhase1();
            }
        });
    }

    // Asks the process for a unit; true when granted.
    bool Allocate(int32_t processPid, const char* cuName, uint32_t socketId, int32_t controllerId, uint16_t outSize,
                  uint16_t inSize)
    {
        auto* alloc = new AllocCuSig();
        alloc->setName(cuName);
        alloc->setNewSid(socketId);
        alloc->setCid(controllerId);
        alloc->setOutBufferSize(outSize);
        alloc->setInBufferSize(inSize);
        OSUtil::Send(alloc, processPid);
        SignalHandle<AllocCuSig> answer = ReceiveSignal<AllocCuSig>(HANG_BOUND_MS);
        EXPECT_NE(answer, nullptr) << "no answer to the allocation";
        return answer != nullptr && !answer->isRejected();
    }
    // Allocates and opens a unit.
    bool Connect(int32_t processPid, const char* cuName, uint32_t socketId, int32_t controllerId, uint16_t outSize,
                 uint16_t inSize)
    {
        if (!Allocate(processPid, cuName, socketId, controllerId, outSize, inSize))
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
    // A unit from the controller on the socket.
    static void SendData(int32_t processPid, uint32_t socketId, const std::string& bytes)
    {
        auto* unit = new TavokSig();
        unit->setSid(socketId);
        auto* data = new uint8_t[bytes.size() + 1];
        std::memcpy(data, bytes.data(), bytes.size());
        unit->setData(data, static_cast<uint16_t>(bytes.size()), true);
        OSUtil::Send(unit, processPid);
    }
    // The next unit that a unit process sends to "Tavok"; null after the bound.
    static SignalHandle<TavokSig> NextUnit(int32_t timeoutMs = HANG_BOUND_MS)
    {
        return ReceiveSignal<TavokSig>(timeoutMs);
    }
    // Gives a sent unit back as the transport's confirmation.
    static void Confirm(SignalHandle<TavokSig> unit, int32_t processPid)
    {
        unit->setKind(TavokSig::KIND_DONE);
        unit.release()->Send(processPid);
    }

    PanicRecorder panics;
    int32_t block;
    InitSignal* initSignal = nullptr;
};

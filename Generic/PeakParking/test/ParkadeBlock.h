#pragma once

#include "AbortSignal.h"
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DiagTestReceiver.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "ListCuProcess.h"
#include "ListSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "Parkade.h"
#include "ParkadeSignal.h"
#include "Parser.h"
#include "ProcessTestSupport.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using Texts = std::vector<std::string>;

// A process that notes a text of each signal it is given (what describe makes of it; nothing when empty)
// and frees it. Its handler runs on its own thread; the test's thread takes the lines.
class NotingProcess
{
public:
    using Describe = std::function<std::string(SigBase*)>;
    NotingProcess(const char* name, Describe describe) : describe(std::move(describe))
    {
        recorder.onSignal = [this](SigBase* signal) {
            if (signalCast<ProbeSig>(signal) != nullptr)
            {
                signal->free();
                ++probes;
                return;
            }
            const std::string text = this->describe(signal);
            signal->free();
            if (text.empty())
                return;
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(text);
        };
        process = std::make_unique<ScopedProcess>(recorder, name);
    }
    int32_t Pid() const { return process->pid; }
    Texts Lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    // The lines noted since the last call, of everything sent to the process before the call.
    Texts Take()
    {
        const int before = probes;
        OSUtil::Send(new ProbeSig(0), Pid());
        EXPECT_TRUE(WaitUntil([&] { return probes > before; }));
        std::lock_guard<std::mutex> lock(mutex);
        Texts taken;
        taken.swap(lines);
        return taken;
    }

private:
    Describe describe;
    std::atomic<int> probes{0};
    RecordingProcess recorder;
    std::mutex mutex;
    Texts lines;
    std::unique_ptr<ScopedProcess> process;
};

// The peak-parking process in a core with a parser and a list unit, taken through the INIT phases 1 to 6;
// the run timer and two valves are stand-ins. The valves note each position they are sent as
// "<deck>:<position>/<deck positions>"; the run timer notes its registrations as "<kind> <start> <stop>".
class ParkadeBlock
{
public:
    ParkadeBlock()
    {
        diag = std::make_unique<DiagTestReceiver>(core.id());
        core.runPhases(6);
    }
    ~ParkadeBlock()
    {
        core.run([&] {
            for (AppProcess* process : std::initializer_list<AppProcess*>{parkade.get(), listCu.get(), parser.get()})
                EXPECT_TRUE(OSUtil::KillProcess(process->GetPid(), OSUtil::WAIT_INFINITE));
            parkade.reset();
            listCu.reset();
            parser.reset();
            configuration.reset();
        });
        EXPECT_EQ(Texts{}, panics.Texts());
    }

    // The answer line of a command line from a host's command unit.
    std::string Ask(const std::string& line)
    {
        std::string result = "no answer";
        core.run([&] {
            auto* instruction = new InstructionSignal(line);
            instruction->setOccupyCheck(1);
            OSUtil::Send(instruction, Parser::getPid());
            if (SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS))
                result = AnswerLine(*answer);
        });
        return result;
    }
    // The lines the process lists for the keyword.
    Texts List(const std::string& keyword)
    {
        Texts lines;
        core.run([&] {
            auto* list = new ListSignal();
            list->addJob(parkade->GetPid(), keyword, "");
            (void)list->nextJob();
            OSUtil::Send(list, parkade->GetPid());
            if (SignalHandle<ListSignal> answer = ReceiveSignal<ListSignal>(WAIT_UNTIL_BOUND_MS))
                for (uint32_t i = 0; i < answer->lineCount(); ++i)
                    lines.push_back(answer->line(i));
        });
        return lines;
    }
    // A registration (or deregistration) of the valve for the deck key.
    void Register(const NotingProcess& valve, int32_t deck, bool deregister = false, bool wantPosition = false)
    {
        core.run([&] {
            OSUtil::SendAs(new ParkadeSignal(-1.0, deck, deregister ? 1 : 0, wantPosition ? 1 : 0, 0),
                           parkade->GetPid(), valve.Pid());
        });
    }
    // A signal to the process, which has handled it (and every one before it) when this returns.
    void Send(SigBase* signal)
    {
        core.run([&] { OSUtil::Send(signal, parkade->GetPid()); });
        Settle();
    }
    // Waits until the process has handled what was sent to it before.
    void Settle() { (void)Ask("PARK?"); }

    static RunTimerRunStopSignal* RunStop() { return new RunTimerRunStopSignal(0, 0, 0, 0, 0, 0, 0, 0); }
    static RunTimerRunStartSignal* RunStart() { return new RunTimerRunStartSignal(0, 0, 0, 0, 0, 0, 0, 0, false); }
    static RunTimerAnalysisStartSignal* AnalysisStart()
    {
        return new RunTimerAnalysisStartSignal(0, 0, 0, 0, 0, 0, 0, 0);
    }

    PanicRecorder panics;
    static std::string Position(SigBase* signal)
    {
        auto* position = signalCast<ParkadeSignal>(signal);
        return position == nullptr ? std::string()
                                   : std::to_string(position->getDeck()) + ":" +
                                         std::to_string(static_cast<int>(position->getPosition())) + "/" +
                                         std::to_string(position->getDeckPositions());
    }
    NotingProcess valveA{"ParkadeTestValveA", &Position};
    NotingProcess valveB{"ParkadeTestValveB", &Position};
    NotingProcess runTimer{"RunTimer", [](SigBase* signal) {
                               auto* registration = signalCast<RunTimerRegisterSignal>(signal);
                               return registration == nullptr
                                          ? std::string()
                                          : std::to_string(registration->getKind()) + " " +
                                                std::to_string(int(registration->getNotifyAtStart())) + " " +
                                                std::to_string(int(registration->getNotifyAtStop())) +
                                                (registration->getAcknowledge() ? "" : " unacknowledged");
                           }};
    NotingProcess others{"ParkadeTestOthers", [](SigBase*) { return std::string(); }};
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<ListCuProcess> listCu;
    std::unique_ptr<Parkade> parkade;
    ControllerBlock core{"ParkadeTestCore", [&](InitSignal& init) {
                             configuration = std::make_unique<CoreConfiguration>("ParkadeTestCore");
                             init.setPid("RunTimer", runTimer.Pid());
                             // The list unit's other producers and the command units' peer.
                             for (const char* name : {"ParameterHandler", "Cosy", "RawDataManagerProcess", "Tavok"})
                                 init.setPid(name, others.Pid());
                             parser = std::make_unique<Parser>();
                             parser->Start();
                             listCu = std::make_unique<ListCuProcess>();
                             listCu->Start();
                             parkade = std::make_unique<Parkade>();
                             parkade->Start();
                         }};
    std::unique_ptr<DiagTestReceiver> diag;
};

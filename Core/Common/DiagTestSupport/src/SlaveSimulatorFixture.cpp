#include "SlaveSimulatorFixture.h"

#include "TimeOverSignal.h"
#include "VeltoRouterDataSig.h"
#include "VeltoSlaveSimulator.h"
#include "VersionInfo.h"

#include <utility>

SlaveSimulatorFixture::SlaveSimulatorFixture(const std::string& type, const std::string& serial,
                                             const std::function<CanSlaveSimulatorBase*()>& make)
    : idText(type + ":" + serial)
{
    VeltoStartSlave(idText);
    slavePid = VeltoFindSlaveSimulator(VersionInfo::MakeUniqueId(type.c_str(), serial.c_str()));
    simulator.Make([&] {
        return new CanSlaveSimulator(type, serial, [this](uint32_t ms) {
            std::lock_guard<std::mutex> guard(waitLock);
            waits.push_back(ms);
        });
    });
    simulator.Init(1);
    simulator.Init(2);
    core.Run([&] { CanSlaveSimulator::Register(make()); });
}

SlaveSimulatorFixture::~SlaveSimulatorFixture()
{
    simulator.Stop();
    VeltoStopSlave(idText);
}

std::vector<SlaveSimulatorFixture::Bytes> SlaveSimulatorFixture::Answers(const Bytes& message, int ticks)
{
    if (!message.empty())
        Send(message);
    std::vector<Bytes> answers = UpToMarker();
    for (int tick = 0; tick < ticks; ++tick)
        OSUtil::Send(new TimeOverSignal(0, nullptr, CanSlaveSimulator::TICK_MS, 0), simulator->GetPid());
    for (Bytes& answer : UpToMarker())
        answers.push_back(std::move(answer));
    return answers;
}

std::vector<uint32_t> SlaveSimulatorFixture::TakeWaits()
{
    std::lock_guard<std::mutex> guard(waitLock);
    return std::exchange(waits, {});
}

void SlaveSimulatorFixture::StopSimulator() { simulator.Stop(); }

std::vector<SlaveSimulatorFixture::Bytes> SlaveSimulatorFixture::UpToMarker()
{
    Send(MARKER);
    std::vector<Bytes> answers;
    for (Bytes answer = Answer(); !answer.empty() && answer != MARKER; answer = Answer())
        answers.push_back(answer);
    return answers;
}

void SlaveSimulatorFixture::Send(const Bytes& message)
{
    OSUtil::SendAs(new VeltoRouterDataSig(2, 1, 1, message.data(), static_cast<uint16_t>(message.size())), slavePid,
                   router.pid);
}

SlaveSimulatorFixture::Bytes SlaveSimulatorFixture::Answer()
{
    SignalHandle<VeltoRouterDataSig> answer = router.Take<VeltoRouterDataSig>();
    return answer == nullptr ? Bytes() : Bytes(answer->GetBuffer(), answer->GetBuffer() + answer->GetLength());
}

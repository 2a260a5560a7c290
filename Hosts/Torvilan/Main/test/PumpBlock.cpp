#include "PumpBlock.h"

#include "AbortSignal.h"
#include "CanSlaveAppSig.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PurgePump.h"
#include "TorvilanEvents.h"
#include "TorvilanSSVSignal.h"
#include "TorvilanSimulator.h"
#include "WaitUntil.h"

#include <algorithm>

namespace
{
constexpr int32_t TOKEN_PPMP_QUERY = 22808;
constexpr int32_t PUMP_PRESENT = 535;
constexpr uint8_t PAYLOAD_LENGTH = 10;
constexpr uint8_t INIT = 0;

// High byte first and unsigned: 0x1F 0x40 reads as 8000.
uint16_t word(const uint8_t* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// The inverse of word; only the low 16 bits survive, so 801 is stored as 0x03 0x21.
void putWord(uint8_t* bytes, int32_t value)
{
    bytes[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    bytes[1] = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

// Command 4 with the words 8000, 2 and 3000 becomes "4 8000 2 3000"; without a full payload the
// text is the command alone, such as "6". Any other signal gives an empty text, which is not
// recorded.
std::string PumpBlock::Message(SigBase* signal)
{
    auto* message = signalCast<CanSlaveAppDataSig>(signal);
    std::string text;
    if (message != nullptr)
    {
        text = std::to_string(message->getCommand());
        uint8_t bytes[PAYLOAD_LENGTH] = {};
        if (message->copyData(bytes, PAYLOAD_LENGTH) == PAYLOAD_LENGTH)
        {
            text += " " + std::to_string(word(bytes)) + " " + std::to_string(word(bytes + 2)) + " " +
                    std::to_string(word(bytes + 4));
            // The answer is sent before the text is returned, so the pump may have its reply
            // before the line shows up in Lines().
            if (answerMoves)
                AnswerAtOnce(message->getCommand(), bytes);
        }
    }
    signal->free();
    return text;
}

void PumpBlock::AnswerAtOnce(uint8_t command, const uint8_t* bytes)
{
    const int32_t strokes = word(bytes + 2);
    const int32_t flow = word(bytes + 4);
    // Integer division, with a flow of 0 adding no time instead of dividing by it.
    seamMs += command == INIT ? TorvilanSimulator::PUMP_INIT_MS
                              : (flow > 0 ? strokes * TorvilanSimulator::PUMP_MOVE_FACTOR / flow : 0);
    auto* payload = new uint8_t[PAYLOAD_LENGTH]{};
    // Steps, strokes and flow are echoed; the last four bytes, the draw and eject errors, stay
    // zero from the initialisation.
    std::copy(bytes, bytes + 6, payload);
    OSUtil::Send(new CanSlaveAppDataSig(PurgePump::GROUP, command, payload, PAYLOAD_LENGTH), Pid());
}

PumpBlock::StandIn::StandIn(const char* name, Handle handle) : handle(std::move(handle))
{
    // this->handle is the member; the constructor's parameter of the same name has already been
    // moved from.
    recorder.onSignal = [this](SigBase* signal) {
        const std::string text = this->handle(signal);
        if (text.empty())
            return;
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(text);
    };
    // Created last, once onSignal is set, so that no signal can arrive without a handler.
    process = std::make_unique<ScopedProcess>(recorder, name);
}

PumpBlock::StandIn::~StandIn() = default;

int32_t PumpBlock::StandIn::Pid() const { return process->pid; }

Texts PumpBlock::StandIn::Lines()
{
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
}

bool PumpBlock::StandIn::WaitFor(size_t count)
{
    return WaitUntil([&] { return Lines().size() >= count; });
}

PumpBlock::PumpBlock()
    : hardware("CanSlaveProxy", [this](SigBase* signal) { return Message(signal); }),
      ssv("TorvilanSSV",
          [this](SigBase* signal) -> std::string {
              auto* request = signalCast<TorvilanSSVSignal>(signal);
              if (request == nullptr || request->isResend())
              {
                  signal->free();
                  return request == nullptr ? "" : "resend";
              }
              // The text is made first because this path gives the request back to its sender
              // instead of freeing it.
              const std::string text =
                  "switch " + std::to_string(request->getRequestA()) + " " + std::to_string(request->getRequestB());
              if (failSwitch)
                  request->setFailed();
              request->ReturnToSender();
              return text;
          }),
      // Sends the abort's end when told to, as the abort group's broadcast does, so that it comes back.
      aborts("AbortSender",
             [this](SigBase* signal) {
                 // Both casts are evaluated before the signal is freed. The probe only triggers
                 // the send and leaves no line; the returned abort end is the one noted.
                 const bool ended = signalCast<::AbortEnd>(signal) != nullptr;
                 const bool told = signalCast<ProbeSig>(signal) != nullptr;
                 signal->free();
                 if (told)
                     (new ::AbortEnd())->Send(Pid());
                 return ended ? std::string("abort ended") : std::string();
             }),
      core([](int32_t pid) { defineTorvilanEvents(pid); }, {},
           [this](InitSignal& init) {
               init.setPid("CanSlaveProxy", hardware.Pid());
               init.setPid("TorvilanSSV", ssv.Pid());
               init.setPid("TorvilanRemoteService", remote.Pid());
               init.setPid("TorvilanMain", main.Pid());
               pump = new PurgePump;
               pump->Start();
           })
{
    remote.keep = false;
    main.keep = false;
    core.fire(PUMP_PRESENT);
}

PumpBlock::~PumpBlock()
{
    core.run([&] {
        // The process must have ended before its object is deleted, hence the unlimited wait.
        EXPECT_TRUE(OSUtil::KillProcess(pump->GetPid(), OSUtil::WAIT_INFINITE));
        delete pump;
    });
}

int32_t PumpBlock::Pid() const { return pump->GetPid(); }

void PumpBlock::Reply(uint8_t command, int32_t steps, int32_t strokes, int32_t flow, int32_t drawError,
                      int32_t ejectError)
{
    auto* payload = new uint8_t[PAYLOAD_LENGTH]{};
    putWord(payload, steps);
    putWord(payload + 2, strokes);
    putWord(payload + 4, flow);
    putWord(payload + 6, drawError);
    putWord(payload + 8, ejectError);
    core.run([&] { OSUtil::Send(new CanSlaveAppDataSig(PurgePump::GROUP, command, payload, PAYLOAD_LENGTH), Pid()); });
}

void PumpBlock::Remote(uint16_t command, uint16_t volume, uint16_t seconds, uint16_t flow)
{
    auto* request = new RemoteTorvilanCommandSig(RemoteTorvilanCommandSig::PMP, command);
    request->setPump(volume, seconds, flow);
    core.run([&] { OSUtil::SendAs(request, Pid(), remote.Pid()); });
}

void PumpBlock::AbortEnd()
{
    core.run([&] { OSUtil::Send(new ProbeSig(0), aborts.Pid()); });
}

int32_t PumpBlock::Rank() { return core.command(TOKEN_PPMP_QUERY, {}, 1).outputs.at(0); }

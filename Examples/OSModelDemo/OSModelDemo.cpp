// Starts the OS model, makes block "DemoBlock" with the processes "Pinger" and "Ponger", lets them
// exchange a few signals and ends cleanly. Every step is printed on standard output.
#include <cstdio>

#include "OSUtil.h"
#include "RunnableObject.h"
#include "SigBase.h"
#include "SignalType.h"
#include "TypedObject.h"

namespace {

constexpr int kRounds = 3;
constexpr uint32_t kStack = 8000;
constexpr int kPriority = 20;

// A ball played between the two processes; it counts the rounds.
class BallSig : public SigBase {
    TYPED_OBJECT(BallSig)

public:
    int round = 0;
};
TYPED_OBJECT_DEFINE(BallSig, SigBase, SignalType::KIND_SIGNAL, "BallSig")

// Told to the main thread when the game is over.
class GameOverSig : public SigBase {
    TYPED_OBJECT(GameOverSig)
};
TYPED_OBJECT_DEFINE(GameOverSig, SigBase, SignalType::KIND_SIGNAL, "GameOverSig")

// Returns every ball to its sender.
class Ponger : public RunnableObject {
public:
    void sigHandler(SigBase* signal) override
    {
        if (BallSig* ball = signalCast<BallSig>(signal)) {
            std::printf("Ponger: ball %d from pid 0x%X, returned\n", ball->round,
                        static_cast<unsigned>(ball->getSender()));
            ball->ReturnToSender();
            return;
        }
        signal->free();
    }
};

// Finds "Ponger" by name, serves the ball and tells the main thread when all rounds are played.
class Pinger : public RunnableObject {
public:
    explicit Pinger(int32_t mainPid) : mainPid(mainPid) {}

    void onThreadStart() override
    {
        RunnableObject::onThreadStart();
        int32_t pongerPid = 0;
        OSUtil::Hunt("Ponger", 0, &pongerPid, nullptr);
        std::printf("Pinger: found Ponger as pid 0x%X\n", static_cast<unsigned>(pongerPid));
        serve(pongerPid, 1);
    }

    void sigHandler(SigBase* signal) override
    {
        BallSig* ball = signalCast<BallSig>(signal);
        if (ball == nullptr) {
            signal->free();
            return;
        }
        std::printf("Pinger: ball %d is back\n", ball->round);
        if (ball->round < kRounds) {
            serve(ball->getSender(), ball->round + 1);
        } else {
            OSUtil::Send(new GameOverSig(), mainPid);
        }
        ball->free();
    }

private:
    static void serve(int32_t pongerPid, int round)
    {
        BallSig* ball = new BallSig();
        ball->round = round;
        std::printf("Pinger: serves ball %d\n", round);
        OSUtil::Send(ball, pongerPid);
    }

    int32_t mainPid;
};

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int32_t mainPid = OSUtil::GetCurrentPid();
    std::printf("main: running as pid 0x%X in block %d\n", static_cast<unsigned>(mainPid),
                OSUtil::GetCurrentBlock());

    const int32_t block = OSUtil::CreateBlock("DemoBlock", 0, "", false);
    std::printf("main: created block %d \"DemoBlock\"\n", block);

    Ponger ponger;
    Pinger pinger(mainPid);
    const int32_t pongerPid = OSUtil::CreateProcess(&ponger, "Ponger", kStack, kPriority, block, 0);
    const int32_t pingerPid = OSUtil::CreateProcess(&pinger, "Pinger", kStack, kPriority, block, 0);
    OSUtil::StartProcess(pongerPid);
    OSUtil::StartProcess(pingerPid);

    const int filter[] = {1, static_cast<int>(GameOverSig::classId())};
    SigBase* over = OSUtil::Receive(filter, 5000);
    if (over == nullptr) {
        std::printf("main: the game did not end within 5 s\n");
        return 1;
    }
    std::printf("main: game over after %d rounds\n", kRounds);
    over->free();

    const bool pingerEnded = OSUtil::KillProcess(pingerPid, 2000);
    const bool pongerEnded = OSUtil::KillProcess(pongerPid, 2000);
    OSUtil::KillBlock(block);
    std::printf("main: processes ended: %s, block removed\n", pingerEnded && pongerEnded ? "yes" : "no");
    return pingerEnded && pongerEnded ? 0 : 1;
}

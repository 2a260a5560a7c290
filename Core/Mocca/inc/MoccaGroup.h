#pragma once

#include <memory>

class AnaChannelRouter;
class AnalysisRepeater;
class MoccaMessageHandler;
class MoccaProcess;
class RepetitiveNotificationAdminProcess;
class RunTimer;

// The run coordination of a dynamic core: creates its processes in the calling block, in the order
// handshake, repetitive notifications, run timer, analysis-channel router, analysis repeater, Mocca
// process, and starts every one of them; ends and deletes them again. Made and deleted by the core's
// main on the thread that distributes the phases.
class MoccaGroup
{
public:
    explicit MoccaGroup(bool moduleLike);
    ~MoccaGroup();
    MoccaGroup(const MoccaGroup&) = delete;
    MoccaGroup& operator=(const MoccaGroup&) = delete;

    RunTimer* getRunTimer() const { return runTimer.get(); }
    MoccaProcess* getMoccaProcess() const { return moccaProcess.get(); }
    RepetitiveNotificationAdminProcess* getRepetitiveNotifications() const { return repetitiveNotifications.get(); }

private:
    std::unique_ptr<MoccaMessageHandler> messageHandler;
    std::unique_ptr<RepetitiveNotificationAdminProcess> repetitiveNotifications;
    std::unique_ptr<RunTimer> runTimer;
    std::unique_ptr<AnaChannelRouter> router;
    std::unique_ptr<AnalysisRepeater> repeater;
    std::unique_ptr<MoccaProcess> moccaProcess;
};

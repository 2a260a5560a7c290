#include "MoccaGroup.h"

#include "AnaChannelRouter.h"
#include "AnalysisRepeater.h"
#include "MoccaMessageHandler.h"
#include "MoccaProcess.h"
#include "RepetitiveNotificationAdminProcess.h"
#include "RunTimer.h"

MoccaGroup::MoccaGroup(bool moduleLike)
    : messageHandler(std::make_unique<MoccaMessageHandler>(moduleLike)),
      repetitiveNotifications(std::make_unique<RepetitiveNotificationAdminProcess>(moduleLike)),
      runTimer(std::make_unique<RunTimer>(moduleLike)), router(std::make_unique<AnaChannelRouter>()),
      repeater(std::make_unique<AnalysisRepeater>()),
      moccaProcess(std::make_unique<MoccaProcess>(moduleLike, runTimer.get()))
{
    // Every process of the group runs, not only the repeater and the Mocca process.
    messageHandler->Start();
    repetitiveNotifications->Start();
    runTimer->Start();
    router->Start();
    repeater->Start();
    moccaProcess->Start();
}

MoccaGroup::~MoccaGroup()
{
    moccaProcess.reset();
    router.reset();
    repeater.reset();
    runTimer->terminate();
    runTimer.reset();
    repetitiveNotifications.reset();
    messageHandler.reset();
}

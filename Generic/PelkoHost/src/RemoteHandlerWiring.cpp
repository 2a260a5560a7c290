// The remote-service broker of every dynamic core: made in the core's INIT phase 1, recorded as
// "Remote" for the core's processes, started with the core's bus process, and stopped when the core
// ends. A change of a watched service is told to the core as event 'V' 180; the services that modules
// start or stop offering go into the core's "PRS" records.
#include "DynamicCoreMain.h"
#include "DynamicCoreParts.h"
#include "EventController.h"
#include "InitSignal.h"
#include "RemoteHandler.h"

#include <memory>

namespace
{
constexpr int32_t SERVICES_CHANGED_EVENT = 180;

void ServicesChanged()
{
    EventController::sendEvent('V', SERVICES_CHANGED_EVENT, 0);
}

class Broker final : public DynamicCoreGroup
{
public:
    Broker(int32_t busPid, InitSignal& initSignal) : handler(std::make_unique<RemoteHandler>())
    {
        initSignal.setPid("Remote", handler->GetPid());
        handler->Start(busPid, &ServicesChanged, &DynamicCoreMain::remoteServiceChanged);
    }
    ~Broker() override { handler->Stop(); }

private:
    std::unique_ptr<RemoteHandler> handler;
};

class BrokerMaker final : public DynamicGroupMaker
{
public:
    std::unique_ptr<DynamicCoreGroup> create(const DynamicCoreSetup& setup, InitSignal& initSignal) override
    {
        return std::make_unique<Broker>(setup.busNodePid, initSignal);
    }
};

BrokerMaker brokerMaker;
const DynamicCoreParts::GroupRegistrar brokerRegistrar("RemoteHandler", brokerMaker);
}  // namespace

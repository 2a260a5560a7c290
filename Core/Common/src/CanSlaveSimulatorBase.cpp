#include "CanSlaveSimulatorBase.h"

#include "CanSlaveAppSig.h"
#include "CanSlaveSimulator.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "TraceForced.h"
#include "VeltoRouterDataSig.h"
#include "VeltoSlaveSimulator.h"
#include "VersionInfo.h"

#include <cstring>
#include <vector>

CanSlaveSimulatorBase::CanSlaveSimulatorBase() : uniqueNumber(0), simulatorPid(-1)
{
    CanSlaveSimulator::Identity identity;
    if (CanSlaveSimulator::GetIdentity(OSUtil::GetCurrentBlock(), identity))
    {
        typeText = identity.typeText;
        serialText = identity.serialText;
        simulatorPid = identity.pid;
        wait = identity.wait;
    }
    uniqueNumber = VersionInfo::MakeUniqueId(typeText, serialText);
}

CanSlaveSimulatorBase::~CanSlaveSimulatorBase() = default;

void CanSlaveSimulatorBase::tick()
{
}

void CanSlaveSimulatorBase::waitMs(uint32_t ms) const
{
    if (wait)
        wait(ms);
    else
        OSUtil::Delay(ms);
}

int CanSlaveSimulatorBase::sendMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) const
{
    if (length > CanSlaveAppDataSig::MAX_DATA_LENGTH)
    {
        TRACE_FORCE_STREAM("CanSlaveSimulator: message too long, group " << static_cast<int>(group) << " cmd "
                                                                         << static_cast<int>(command));
        return -1;
    }
    const int32_t slave = VeltoFindSlaveSimulator(uniqueNumber);
    if (slave == -1)
        return -1;
    std::vector<uint8_t> buffer(static_cast<size_t>(length) + 2);
    buffer[0] = group;
    buffer[1] = command;
    if (length != 0)
        std::memcpy(buffer.data() + 2, data, length);
    auto* transfer = new VeltoRouterDataSig(CanSlaveAppDataSig::SLAVE_TO_HOST_CHANNEL, 0, 0, buffer.data(),
                                            static_cast<uint16_t>(buffer.size()));
    if (simulatorPid != -1)
        OSUtil::SendAs(transfer, slave, simulatorPid);
    else
        OSUtil::Send(transfer, slave);
    return 0;
}

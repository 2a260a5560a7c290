#include "RawDataRunManager.h"

#include "RawDataRunRecordBuffer.h"

RawDataRunManager::RawDataRunManager(int32_t resultProcess) : resultProcess(resultProcess) {}

RawDataRunManager::~RawDataRunManager() = default;

void RawDataRunManager::SignalSourceEnded(uint16_t source, uint32_t runId)
{
    endedRuns.push_back({false, source, runId});
}

void RawDataRunManager::ScanSourceEnded(uint16_t source, uint32_t runId) { endedRuns.push_back({true, source, runId}); }

void RawDataRunManager::SendRecord(std::unique_ptr<RawDataRunRecordBuffer> buffer)
{
    records.push_back(std::move(buffer));
}

namespace
{
void setMember(std::set<uint16_t>& members, uint16_t source, bool member)
{
    if (member)
        members.insert(source);
    else
        members.erase(source);
}
}  // namespace

void RawDataRunManager::SetSignalSourceVisible(uint16_t source, bool visible)
{
    setMember(visibleSignalSources, source, visible);
}

void RawDataRunManager::SetScanSourceVisible(uint16_t source, bool visible)
{
    setMember(visibleScanSources, source, visible);
}

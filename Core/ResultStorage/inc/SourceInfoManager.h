#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ListSignal;
class SourceInformation;

// The registered result sources of a core, by source id (the pid of the registering process). Owned
// by the result data process and used only on its thread; sources are never unregistered.
class SourceInfoManager
{
public:
    // largestRecordSize: the largest maximum record size a source may register.
    explicit SourceInfoManager(uint16_t largestRecordSize);
    ~SourceInfoManager();
    SourceInfoManager(const SourceInfoManager&) = delete;
    SourceInfoManager& operator=(const SourceInfoManager&) = delete;

    // The new source's id (its process id), or 0 when refused: a maximum record size of 0 or above the
    // largest, a name or a process already registered. Each refusal is traced.
    int32_t Register(const std::string& name, int32_t processId, uint16_t maxRecordSize);
    SourceInformation* FindByName(const std::string& name) const;
    SourceInformation* FindById(int32_t sourceId) const;
    SourceInformation* FindByProcessId(int32_t processId) const;
    // With 0 the first source, else the one after sourceId in ascending id order; none at the end or for
    // an unknown id.
    SourceInformation* GetNext(int32_t sourceId) const;
    // The lines of "DABUF:SRC": the keyword, then one line per source in ascending id order.
    void ListSources(ListSignal& list) const;

    uint16_t GetLargestRecordSize() const { return largestRecordSize; }

private:
    std::map<int32_t, std::unique_ptr<SourceInformation>> sources;
    uint16_t largestRecordSize;
};

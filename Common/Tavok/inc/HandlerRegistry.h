#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ControllerRecord;
class CuKindRecord;
class ModuleRecord;

// The command handler's bookkeeping: connected controllers (oldest first), known modules, registered
// kinds of command unit, subscribers of connection events, host relations between modules and the last
// reported attributes per bus node. It owns the records it lists; a record removed from a list belongs
// to the caller.
//
// Threads: used by the command handler's process only.
class HandlerRegistry
{
public:
    using HostRelation = std::pair<uint8_t, uint8_t>;  // host node, slave node

    HandlerRegistry();
    ~HandlerRegistry();
    HandlerRegistry(const HandlerRegistry&) = delete;
    HandlerRegistry& operator=(const HandlerRegistry&) = delete;

    void addController(ControllerRecord* record);
    ControllerRecord* findController(int32_t cid) const;
    ControllerRecord* findControllerByConnection(int32_t source, uint8_t node) const;
    ControllerRecord* controllerAt(size_t index) const;
    size_t controllerCount() const { return controllers.size(); }
    // False for 0, for 0xFFFFFFFF and for an id in use.
    bool isCidFree(int32_t cid) const;
    void removeController(int32_t cid);

    void addModule(ModuleRecord* record);
    ModuleRecord* findModule(const std::string& type, const std::string& serial) const;
    ModuleRecord* findModuleByNode(uint8_t node) const;
    ModuleRecord* moduleAt(size_t index) const;
    size_t moduleCount() const { return modules.size(); }
    // The module after the one that matches; at the end none with end set, for no match none with end
    // clear.
    ModuleRecord* nextModule(const std::string& type, const std::string& serial, bool& end) const;
    void removeModuleByNode(uint8_t node);

    void addCuKind(CuKindRecord* record);
    CuKindRecord* findCuKind(const std::string& name) const;
    CuKindRecord* firstCuKind() const;
    CuKindRecord* nextCuKind(const std::string& name, bool& end) const;
    void removeCuKind(const std::string& name);

    // -1 is never added.
    void addSubscriber(int32_t pid);
    int32_t subscriberAt(size_t index) const;
    size_t subscriberCount() const { return subscribers.size(); }

    // An exact pair is entered once.
    void addHostRelation(uint8_t host, uint8_t slave);
    // The first pair of the host; false (and the pair 0xFFFF, 0xFFFF) when there is none.
    bool findHostRelation(uint8_t host, uint16_t& foundHost, uint16_t& foundSlave) const;
    void removeHostRelation(uint8_t host, uint8_t slave);

    // 0 for a node never stored (the entry is then made).
    uint16_t attributesOfNode(uint8_t node);
    void setAttributesOfNode(uint8_t node, uint16_t attributes);

private:
    std::vector<ControllerRecord*> controllers;
    std::vector<ModuleRecord*> modules;
    std::vector<CuKindRecord*> cuKinds;
    std::vector<int32_t> subscribers;
    std::vector<HostRelation> hostRelations;
    std::map<uint8_t, uint16_t> nodeAttributes;
};

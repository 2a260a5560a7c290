/*
 * Keeps the command handler's lists of controllers, modules and kinds of command unit, along with
 * subscribers, host relations and the attributes of nodes. The three record lists share the search
 * templates below, which go through a list in the order of adding, so the oldest match wins.
 * Adding a record hands it to the registry, and the destructor deletes those still listed.
 * Removing only takes the pointer out of the list: whoever removes a record must have found it
 * before and owns it from then on.
 */
#include "HandlerRegistry.h"

#include <algorithm>

#include "ControllerRecord.h"
#include "CuKindRecord.h"
#include "ModuleRecord.h"

namespace
{
// Gives nullptr when nothing matches. The record found stays in the list and belongs to it.
template <class Record, class Match>
Record* firstOf(const std::vector<Record*>& list, Match match)
{
    const auto found = std::find_if(list.begin(), list.end(), match);
    return found == list.end() ? nullptr : *found;
}

// Takes out at most one entry and does not delete the record. Without a match the list stays as it
// is.
template <class Record, class Match>
void removeFirst(std::vector<Record*>& list, Match match)
{
    const auto found = std::find_if(list.begin(), list.end(), match);
    if (found != list.end())
        list.erase(found);
}

// Returns nullptr in two cases that only end tells apart. In a list A, B the record after A is B;
// after B comes nullptr with end true; after an unlisted X comes nullptr with end false.
template <class Record, class Match>
Record* after(const std::vector<Record*>& list, Match match, bool& end)
{
    end = false;
    const auto found = std::find_if(list.begin(), list.end(), match);
    if (found == list.end())
        return nullptr;
    if (found + 1 == list.end())
    {
        end = true;
        return nullptr;
    }
    return *(found + 1);
}

// An index past the end gives nullptr, so a caller can count up from 0 until it meets one.
template <class Record>
Record* at(const std::vector<Record*>& list, size_t index)
{
    return index < list.size() ? list[index] : nullptr;
}
} // namespace

HandlerRegistry::HandlerRegistry()
{
    // These are starting capacities, not limits: a ninth controller just makes the vector grow.
    controllers.reserve(8);
    modules.reserve(32);
    cuKinds.reserve(32);
}

HandlerRegistry::~HandlerRegistry()
{
    for (ControllerRecord* record : controllers)
        delete record;
    for (ModuleRecord* record : modules)
        delete record;
    for (CuKindRecord* record : cuKinds)
        delete record;
}

void HandlerRegistry::addController(ControllerRecord* record)
{
    controllers.push_back(record);
}

ControllerRecord* HandlerRegistry::findController(int32_t cid) const
{
    return firstOf(controllers, [cid](const ControllerRecord* c) { return c->getCid() == cid; });
}

// Source and node count only together, as the same node number can occur under two sources.
ControllerRecord* HandlerRegistry::findControllerByConnection(int32_t source, uint8_t node) const
{
    return firstOf(controllers,
                   [source, node](const ControllerRecord* c) { return c->getSource() == source && c->getNode() == node; });
}

ControllerRecord* HandlerRegistry::controllerAt(size_t index) const
{
    return at(controllers, index);
}

// 0 and -1 cannot be given to a controller, even when the list is empty.
bool HandlerRegistry::isCidFree(int32_t cid) const
{
    return cid != 0 && cid != -1 && findController(cid) == nullptr;
}

void HandlerRegistry::removeController(int32_t cid)
{
    removeFirst(controllers, [cid](const ControllerRecord* c) { return c->getCid() == cid; });
}

void HandlerRegistry::addModule(ModuleRecord* record)
{
    modules.push_back(record);
}

ModuleRecord* HandlerRegistry::findModule(const std::string& type, const std::string& serial) const
{
    return firstOf(modules, [&](const ModuleRecord* m) { return m->getType() == type && m->getSerial() == serial; });
}

ModuleRecord* HandlerRegistry::findModuleByNode(uint8_t node) const
{
    return firstOf(modules, [node](const ModuleRecord* m) { return m->getNode() == node; });
}

ModuleRecord* HandlerRegistry::moduleAt(size_t index) const
{
    return at(modules, index);
}

// The place is found anew from type and serial on each call, so a walk goes on correctly when
// other modules are added or removed between calls. The module named must still be listed, or the
// walk stops with end false.
ModuleRecord* HandlerRegistry::nextModule(const std::string& type, const std::string& serial, bool& end) const
{
    return after(modules, [&](const ModuleRecord* m) { return m->getType() == type && m->getSerial() == serial; }, end);
}

void HandlerRegistry::removeModuleByNode(uint8_t node)
{
    removeFirst(modules, [node](const ModuleRecord* m) { return m->getNode() == node; });
}

void HandlerRegistry::addCuKind(CuKindRecord* record)
{
    cuKinds.push_back(record);
}

CuKindRecord* HandlerRegistry::findCuKind(const std::string& name) const
{
    return firstOf(cuKinds, [&](const CuKindRecord* k) { return k->getName() == name; });
}

// Starts a walk that nextCuKind continues by name; nullptr when no kind is registered.
CuKindRecord* HandlerRegistry::firstCuKind() const
{
    return at(cuKinds, 0);
}

CuKindRecord* HandlerRegistry::nextCuKind(const std::string& name, bool& end) const
{
    return after(cuKinds, [&](const CuKindRecord* k) { return k->getName() == name; }, end);
}

void HandlerRegistry::removeCuKind(const std::string& name)
{
    removeFirst(cuKinds, [&](const CuKindRecord* k) { return k->getName() == name; });
}

// -1 is what subscriberAt answers past the end, so it is not stored: it would end a walk early. A
// pid added twice is listed twice.
void HandlerRegistry::addSubscriber(int32_t pid)
{
    if (pid != -1)
        subscribers.push_back(pid);
}

int32_t HandlerRegistry::subscriberAt(size_t index) const
{
    return index < subscribers.size() ? subscribers[index] : -1;
}

// A pair is kept once, so a single removal undoes repeated adds. One host may still have several
// slaves, as 1 with 2 and 1 with 3.
void HandlerRegistry::addHostRelation(uint8_t host, uint8_t slave)
{
    const HostRelation relation(host, slave);
    if (std::find(hostRelations.begin(), hostRelations.end(), relation) == hostRelations.end())
        hostRelations.push_back(relation);
}

// Finds the slave added first for this host, not all of them. The results are 16 bits wide so that
// 0xFFFF, meaning none, cannot be mistaken for an 8-bit node number.
bool HandlerRegistry::findHostRelation(uint8_t host, uint16_t& foundHost, uint16_t& foundSlave) const
{
    const auto found = std::find_if(hostRelations.begin(), hostRelations.end(),
                                    [host](const HostRelation& r) { return r.first == host; });
    if (found == hostRelations.end())
    {
        foundHost = 0xFFFF;
        foundSlave = 0xFFFF;
        return false;
    }
    foundHost = found->first;
    foundSlave = found->second;
    return true;
}

void HandlerRegistry::removeHostRelation(uint8_t host, uint8_t slave)
{
    const auto found = std::find(hostRelations.begin(), hostRelations.end(), HostRelation(host, slave));
    if (found != hostRelations.end())
        hostRelations.erase(found);
}

uint16_t HandlerRegistry::attributesOfNode(uint8_t node)
{
    return nodeAttributes[node];
}

void HandlerRegistry::setAttributesOfNode(uint8_t node, uint16_t attributes)
{
    nodeAttributes[node] = attributes;
}

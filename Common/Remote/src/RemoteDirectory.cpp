/*
 * Holds the broker's tables in memory: modules by node, services with the modules that offer them,
 * users with the services they want, open sockets, connection numbers and broadcast listeners.
 * RemoteHandler fills and queries them; nothing here sends a message. Lookups for a single entry
 * mostly return a pointer into the table or null, so a result must not be kept across a change to
 * that table. The list queries return copies, which lets a caller remove entries while walking the
 * result.
 */
#include "RemoteDirectory.h"

#include "Assertion.h"
#include "RemoteBroadcastMessageSig.h"
#include "RemoteMessageKind.h"
#include "RemoteNames.h"
#include "SignalHandle.h"

#include <algorithm>
#include <cstdio>
#include <set>

RemoteDirectory::RemoteDirectory() : numbers(CONNECTION_NUMBERS, false), cursor(0)
{
    // Number 0 names no connection.
    numbers[0] = true;
}

RemoteModuleEntry* RemoteDirectory::moduleByNode(uint16_t node)
{
    auto entry = std::find_if(modules.begin(), modules.end(), [&](const auto& m) { return m.node == node; });
    return entry == modules.end() ? nullptr : &*entry;
}

RemoteModuleEntry* RemoteDirectory::moduleById(const std::string& moduleId)
{
    auto entry = std::find_if(modules.begin(), modules.end(), [&](const auto& m) { return m.moduleId == moduleId; });
    return entry == modules.end() ? nullptr : &*entry;
}

void RemoteDirectory::removeModule(uint16_t node)
{
    std::erase_if(modules, [&](const RemoteModuleEntry& m) { return m.node == node; });
}

RemoteServiceEntry* RemoteDirectory::service(const std::string& name)
{
    auto entry = std::find_if(services.begin(), services.end(), [&](const auto& s) { return s.name == name; });
    return entry == services.end() ? nullptr : &*entry;
}

std::vector<std::string> RemoteDirectory::servicesOf(const std::string& moduleId) const
{
    std::vector<std::string> names;
    for (const RemoteServiceEntry& entry : services)
    {
        if (entry.modules.find(moduleId) != std::string::npos)
            names.push_back(entry.name);
    }
    return names;
}

void RemoteDirectory::removeService(const std::string& name)
{
    std::erase_if(services, [&](const RemoteServiceEntry& s) { return s.name == name; });
}

// Never reports a missing user: an unknown pid gets a new entry with no services, so asking about
// a pid also adds it.
RemoteUserEntry& RemoteDirectory::user(uint32_t pid)
{
    auto entry = std::find_if(users.begin(), users.end(), [&](const auto& u) { return u.pid == pid; });
    if (entry != users.end())
        return *entry;
    return users.emplace_back(RemoteUserEntry{pid, ""});
}

std::vector<uint32_t> RemoteDirectory::usersOf(const std::string& name) const
{
    std::vector<uint32_t> pids;
    for (const RemoteUserEntry& entry : users)
    {
        if (entry.services.find(name) != std::string::npos)
            pids.push_back(entry.pid);
    }
    return pids;
}

std::vector<std::string> RemoteDirectory::wantedServices() const
{
    // The set merges names wanted by several users: the lists "A;B" and "B;C" give A, B, C, so a
    // new node is asked once for each.
    std::set<std::string> names;
    for (const RemoteUserEntry& entry : users)
    {
        for (std::string& name : RemoteNames::split(entry.services))
            names.insert(std::move(name));
    }
    return {names.begin(), names.end()};
}

RemoteSocketEntry* RemoteDirectory::socket(uint16_t rsid)
{
    auto entry = sockets.find(rsid);
    return entry == sockets.end() ? nullptr : &entry->second;
}

// The wrapper factories are looked up once per socket from the service name, and one may be null,
// which onWrapper tests. An entry already stored under rsid is replaced, and waiting starts out
// false.
RemoteSocketEntry& RemoteDirectory::addSocket(uint16_t rsid, uint32_t process, uint16_t node,
                                              const std::string& serviceName, const std::string& moduleId)
{
    RemoteSocketEntry entry{rsid,
                            process,
                            node,
                            serviceName,
                            moduleId,
                            getWrapperSigFactory(serviceName, WRAPPER_COMMAND),
                            getWrapperSigFactory(serviceName, WRAPPER_EVENT),
                            getWrapperSigFactory(serviceName, WRAPPER_PARTNER),
                            false};
    return sockets.insert_or_assign(rsid, std::move(entry)).first->second;
}

std::vector<uint16_t> RemoteDirectory::socketsOf(const std::string& moduleId) const
{
    std::vector<uint16_t> ids;
    for (const auto& [rsid, entry] : sockets)
    {
        if (entry.moduleId == moduleId)
            ids.push_back(rsid);
    }
    return ids;
}

// Searches from the number after the last one given out, so a released number is not reused while
// later ones are free. With 5 and 6 taken and the cursor at 5, it returns 7 and moves the cursor
// to 8. A full circle without a free number gives 0, which is never a valid number.
uint16_t RemoteDirectory::allocateNumber()
{
    uint16_t number = cursor;
    while (numbers[number])
    {
        number = static_cast<uint16_t>((number + 1) % CONNECTION_NUMBERS);
        if (number == cursor)
            return 0;
    }
    numbers[number] = true;
    cursor = static_cast<uint16_t>((number + 1) % CONNECTION_NUMBERS);
    return number;
}

void RemoteDirectory::releaseNumber(uint16_t number)
{
    // Number 0 stays marked as taken; allocateNumber, which returns 0 for failure, and the
    // subtraction in numbersInUse both rely on it.
    if (number != 0 && number < CONNECTION_NUMBERS)
        numbers[number] = false;
}

uint32_t RemoteDirectory::numbersInUse() const
{
    return static_cast<uint32_t>(std::count(numbers.begin(), numbers.end(), true)) - 1;
}

RemoteBroadcastServiceEntry* RemoteDirectory::broadcastByName(const std::string& name)
{
    auto entry = std::find_if(broadcasts.begin(), broadcasts.end(), [&](const auto& b) { return b.name == name; });
    return entry == broadcasts.end() ? nullptr : &*entry;
}

RemoteBroadcastServiceEntry* RemoteDirectory::broadcastById(uint8_t id)
{
    auto entry = std::find_if(broadcasts.begin(), broadcasts.end(), [&](const auto& b) { return b.BMId == id; });
    return entry == broadcasts.end() ? nullptr : &*entry;
}

void RemoteDirectory::addBroadcastListener(const std::string& name, uint32_t pid)
{
    if (RemoteBroadcastServiceEntry* entry = broadcastByName(name))
    {
        // Added without a test for duplicates; a pid listed twice would get each broadcast twice.
        entry->listeners.push_back(pid);
        return;
    }
    // Only names with a broadcast class may be registered as broadcasts: anything else is a fault of
    // the registering module's code.
    const WrapperSigFactory factory = getWrapperSigFactory(name, BROADCAST);
    // The id is not passed in but set by the signal class, so a sample object is made to read it.
    SignalHandle<RemoteWrapperSig> sample(factory != nullptr ? factory() : nullptr);
    auto* broadcast = signalCast<RemoteBroadcastMessageSig>(sample.get());
    if (broadcast == nullptr)
    {
        PANIC("RemoteHandler: invalid RemoteBroadcastMessageSig!");
        return;
    }
    broadcasts.push_back({name, broadcast->BMId, {pid}, factory});
    // broadcastById returns the first match, so two services with one id could not be told apart
    // on receipt; all pairs are compared once the new entry is in.
    for (size_t i = 0; i < broadcasts.size(); ++i)
    {
        for (size_t j = 0; j < broadcasts.size(); ++j)
        {
            if (i == j || broadcasts[i].BMId != broadcasts[j].BMId)
                continue;
            char id[8];
            std::snprintf(id, sizeof id, "%04x", broadcasts[i].BMId);
            const std::string text = "RemoteBroadcastMessageService: 2 services use same Id! srv #1 " +
                                     broadcasts[i].name + " srv #2 " + broadcasts[j].name + " BMId 0x" + id;
            panic("RemoteData", __LINE__, text.c_str());
            return;
        }
    }
}

void RemoteDirectory::watch(const std::string& name)
{
    if (!isWatched(name))
        watched.push_back(name);
}

bool RemoteDirectory::isWatched(const std::string& name) const
{
    return std::find(watched.begin(), watched.end(), name) != watched.end();
}

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WrapperSigFactory.h"

// A node that the broker has learned: 255 for its own node.
struct RemoteModuleEntry
{
    uint16_t node;
    std::string moduleId;
};

// A service offered here or by other nodes: the ids of the modules that offer it joined by ";", the
// local provider (-1 when only other nodes offer it) and whether the other nodes were asked for it.
struct RemoteServiceEntry
{
    std::string name;
    std::string modules;
    int32_t provider;
    uint32_t queried;
};

// A local user and the names of the services it wants, joined by ";".
struct RemoteUserEntry
{
    uint32_t pid;
    std::string services;
};

// One end of a connection: the local process that receives what is addressed to it, the other end's
// node (255 inside this node) and module, and the factories of the service's wrapper kinds.
struct RemoteSocketEntry
{
    uint16_t rsid;
    uint32_t process;
    uint16_t node;
    std::string serviceName;
    std::string moduleId;
    WrapperSigFactory commandFactory;
    WrapperSigFactory eventFactory;
    WrapperSigFactory partnerFactory;
    // A client's end across nodes that waits for the provider's answer.
    bool waiting;
};

// A broadcast service, its id on the wire, its listeners in registration order and its signal's factory.
struct RemoteBroadcastServiceEntry
{
    std::string name;
    uint8_t BMId;
    std::vector<uint32_t> listeners;
    WrapperSigFactory factory;
};

// The broker's tables: modules, services, users, sockets with their connection numbers, broadcast
// services and watched service names. All lookups are linear in list order, as the lists are short.
// Only the broker's thread uses it.
class RemoteDirectory
{
public:
    static constexpr uint16_t OWN_NODE = 255;
    static constexpr uint16_t CONNECTION_NUMBERS = 512;

    RemoteDirectory();

    // Modules, the own one first.
    std::vector<RemoteModuleEntry> modules;
    RemoteModuleEntry* moduleByNode(uint16_t node);
    RemoteModuleEntry* moduleById(const std::string& moduleId);
    void removeModule(uint16_t node);

    // Services in order of creation.
    std::vector<RemoteServiceEntry> services;
    RemoteServiceEntry* service(const std::string& name);
    // The services whose module list holds moduleId anywhere.
    std::vector<std::string> servicesOf(const std::string& moduleId) const;
    void removeService(const std::string& name);

    // Users in order of first registration.
    std::vector<RemoteUserEntry> users;
    RemoteUserEntry& user(uint32_t pid);
    // The users whose services text holds name anywhere.
    std::vector<uint32_t> usersOf(const std::string& name) const;
    // The distinct wanted service names of all users, ascending.
    std::vector<std::string> wantedServices() const;

    // Sockets by rsid, ascending.
    std::map<uint16_t, RemoteSocketEntry> sockets;
    RemoteSocketEntry* socket(uint16_t rsid);
    RemoteSocketEntry& addSocket(uint16_t rsid, uint32_t process, uint16_t node, const std::string& serviceName,
                                 const std::string& moduleId);
    std::vector<uint16_t> socketsOf(const std::string& moduleId) const;

    // Connection numbers round robin over 1 to 511; 0 when all are in use.
    uint16_t allocateNumber();
    void releaseNumber(uint16_t number);
    // The numbers in use.
    uint32_t numbersInUse() const;

    // Broadcast services in registration order.
    std::vector<RemoteBroadcastServiceEntry> broadcasts;
    RemoteBroadcastServiceEntry* broadcastByName(const std::string& name);
    RemoteBroadcastServiceEntry* broadcastById(uint8_t id);
    // Adds pid as a listener of the broadcast service name, making its record on first use; ends in a
    // panic when two services share an id.
    void addBroadcastListener(const std::string& name, uint32_t pid);

    std::vector<std::string> watched;
    void watch(const std::string& name);
    bool isWatched(const std::string& name) const;

private:
    std::vector<bool> numbers;
    uint16_t cursor;
};

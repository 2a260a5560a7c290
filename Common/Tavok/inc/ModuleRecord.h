#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One module that the command handler knows (its own included): type, serial number, bus node, the
// node of its host when it is hosted, its bus attributes and the remote sockets held towards it.
//
// Threads: used by the command handler's process only.
class ModuleRecord
{
public:
    static constexpr uint8_t NO_NODE = 0xFF;
    static constexpr uint16_t ATTRIBUTE_SLAVE = 0x0004;
    static constexpr uint16_t ATTRIBUTE_HIDDEN = 0x0400;

    ModuleRecord(const std::string& type, const std::string& serial, uint16_t attributes);

    const std::string& getType() const { return type; }
    const std::string& getSerial() const { return serial; }
    uint8_t getNode() const { return node; }
    void setNode(uint8_t value) { node = value; }
    uint8_t getHostNode() const { return hostNode; }
    void setHostNode(uint8_t value) { hostNode = value; }
    uint16_t getAttributes() const { return attributes; }
    bool isSlave() const { return (attributes & ATTRIBUTE_SLAVE) != 0; }
    bool isHidden() const { return (attributes & ATTRIBUTE_HIDDEN) != 0; }

    const std::vector<uint16_t>& getRemoteSockets() const { return remoteSockets; }
    void addRemoteSocket(uint16_t number) { remoteSockets.push_back(number); }
    // Removes the first equal entry; false when there is none.
    bool removeRemoteSocket(uint16_t number);

    std::string describe() const;

private:
    std::string type;
    std::string serial;
    uint8_t node = NO_NODE;
    uint8_t hostNode = NO_NODE;
    uint16_t attributes;
    std::vector<uint16_t> remoteSockets;
};

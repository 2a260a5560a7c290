#pragma once

#include <cstdint>
#include <functional>
#include <string>

// One simulated part of a hosted bus slave: it answers the application messages of its own groups and
// ignores the others. The four built-in objects answer the system groups; a simulated host adds its own
// for its application groups with CanSlaveSimulator::Register.
//
// Made in a process of the hosted core's block after its "CanSlaveSimulator" exists; handleMessage and
// tick run on the simulator's thread only; sendMessage may be called from any thread.
class CanSlaveSimulatorBase
{
public:
    // Takes the slave's identity from the CanSlaveSimulator of the calling block.
    CanSlaveSimulatorBase();
    virtual ~CanSlaveSimulatorBase();
    CanSlaveSimulatorBase(const CanSlaveSimulatorBase&) = delete;
    CanSlaveSimulatorBase& operator=(const CanSlaveSimulatorBase&) = delete;

    // One message to the slave: group, command and length data bytes.
    virtual void handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) = 0;
    // Every 100 ms.
    virtual void tick();

    // Sends a message of the slave to the bus through the slave's "VeltoSlaveSimulator_<unique number>"
    // process: 0 when sent; -1 when that process does not run or the data exceed 253 bytes.
    int sendMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) const;

    uint32_t getUniqueNumber() const { return uniqueNumber; }

protected:
    // The slave's type text and serial number, as the hosted core knows them.
    const std::string& getTypeText() const { return typeText; }
    const std::string& getSerialText() const { return serialText; }
    // A wait of the hardware on the simulator's thread, through the block's simulator's wait function
    // (a point where the simulator may be ended); OSUtil::Delay when the block has no simulator.
    void waitMs(uint32_t ms) const;

private:
    std::string typeText;
    std::string serialText;
    uint32_t uniqueNumber;
    // The CanSlaveSimulator of the block: the slave's simulator takes messages from it alone.
    int32_t simulatorPid;
    std::function<void(uint32_t)> wait;
};

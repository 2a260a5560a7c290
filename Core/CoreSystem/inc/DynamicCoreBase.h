#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CoreBase.h"
#include "DynamicCoreSetup.h"

class BusNode;
class ProtocolStack;

// The core object of every dynamic core (core types 3 to 8). It gives each dynamic core the same
// equipment: its bus node, its command-protocol node, its own "Parser", the input command unit, the
// "DynamicMiscBase" process, the LOAD unit where the core type calls for one, the "Broadcast" process
// and, for hosted bus-slave cores, the slave's proxy, trace and simulator processes. The processes come
// from their libraries through DynamicCoreParts; one that is not part of the program is left out.
//
// Made, driven and destroyed on the thread of the core's manager, in the core's block.
class DynamicCoreBase : public CoreBase
{
public:
    // serial is null for a core of the module itself.
    DynamicCoreBase(const std::string& coreName, int32_t coreType, const std::string& model, const char* serial);
    // Removes the version record, stops the protocol node and the bus node, then ends the processes.
    ~DynamicCoreBase() override;

    void init(InitSignal* initSignal) override;
    // DEINIT phase 1 tells the protocol node that the core is taken down; phase 6 deletes the core's
    // folder on the RAM drive.
    void deinit(DeInitSignal* deinitSignal) override;

    const DynamicCoreSetup& getSetup() const { return setup; }
    BusNode* getBusNode() const { return busNode.get(); }

    // The program start: the next core of type 3 or 4 gets the local LOAD unit again, and the next core
    // main is the first dynamic core. For tests that play a new program start.
    static void markProgramStart();

protected:
    // Makes the process installed under name and adds it to the core; false when none is installed.
    bool addPart(const char* name);
    DynamicCoreSetup setup;

private:
    void initPhase1(InitSignal* initSignal);

    std::unique_ptr<BusNode> busNode;
    std::unique_ptr<ProtocolStack> protocolNode;
};

// The program's dynamic cores: their core objects, and the bus node, parser and input command unit
// that every dynamic core brings up, from the libraries this program links.
#include "BusNode.h"
#include "BusNodeMaker.h"
#include "DynamicCoreBaseMaker.h"
#include "DynamicCoreMainMaker.h"
#include "DynamicCoreObjects.h"
#include "DynamicCoreParts.h"
#include "InCuProcess.h"
#include "Parser.h"
#include "ServiceSlot.h"
#include "VeltoNode.h"

namespace
{
class VeltoBusNode final : public BusNode
{
public:
    int32_t GetPid() const override { return node.GetPid(); }
    bool Start(bool hosted) override { return node.Start(hosted); }
    void SendStart() override { node.SendStart(); }
    void DeclareDeviceAttribute(uint16_t bits) override { node.DeclareDeviceAttribute(bits); }

private:
    VeltoNode node;
};

class VeltoBusNodeMaker final : public BusNodeMaker
{
public:
    std::unique_ptr<BusNode> create() override { return std::make_unique<VeltoBusNode>(); }
};

class ParserMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new Parser(); }
};

class InputUnitMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup& setup) override
    {
        return new InCuProcess(setup.coreName, setup.inputLogs[0], setup.inputLogs[1], setup.inputLogs[2]);
    }
};

VeltoBusNodeMaker busNodeMaker;
ParserMaker parserMaker;
InputUnitMaker inputUnitMaker;
const ServiceSlot<BusNodeMaker>::Registrar busNodeRegistrar(busNodeMaker);
const DynamicCoreParts::ProcessRegistrar parserRegistrar("Parser", parserMaker);
const DynamicCoreParts::ProcessRegistrar inputUnitRegistrar("InCuProcess", inputUnitMaker);
const ServiceSlot<DynamicCoreBaseMaker>::Registrar coreBaseRegistrar(dynamicCoreBaseMaker());
const ServiceSlot<DynamicCoreMainMaker>::Registrar coreMainRegistrar(dynamicCoreMainMaker());
}  // namespace

// The object definitions of the static main: the hosting factory, the plate type and the built-in plates.
#include "AppProcess.h"
#include "ODFObject_SBSPlate.h"
#include "ODF_BuiltInPlates.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ODF_Signal_TypeRegistration.h"
#include "ObjectDefinitionFactory.h"
#include "ObjectDefinitionService.h"
#include "ServiceSlot.h"
#include "TraceForced.h"


namespace
{
class HostingObjectDefinitions final : public ObjectDefinitionService
{
public:
    AppProcess* createFactory() override
    {
        // Start() runs before the pointer is handed out, so the caller gets a factory that has
        // already been started.
        auto* factory = new ObjectDefinitionFactory(false);
        factory->Start();
        return factory;
    }
    void start() override
    {
        ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_TypeRegistration(&ODFObject_SBSPlate::typeDescriptor));
    }
    void addPlateDefinition(const std::string& plate) override
    {
        // The comparison is exact, including case and the asterisks that belong to names such as
        // *96Morvane*. Asking for 96Morvane matches nothing, sends no signal and ends at the trace
        // line.
        for (const ODF_BuiltInPlate& each : ODF_BuiltInPlates())
            if (plate == each.namekey)
            {
                ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_ObjectDefinition(
                    "default", each.namekey, ODFObject_SBSPlate::typeDescriptor.typeName().c_str(), each.definition,
                    false));
                return;
            }
        TRACE_FORCE_STREAM("no built-in plate '" << plate << "'");
    }
};

// Statics of one source file are constructed in order of definition and destroyed in reverse, so
// this object must stay above the registrar, which is handed a reference to it.
HostingObjectDefinitions hostingObjectDefinitions;
const ServiceSlot<ObjectDefinitionService>::Registrar objectDefinitionsRegistrar(hostingObjectDefinitions);
}  // namespace

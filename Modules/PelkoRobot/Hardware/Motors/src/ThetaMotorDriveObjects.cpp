// The theta motor's default drive objects in the object-definition database.
#include "ThetaMotor.h"

#include "ODFObject_PelkoThetaDrive.h"
#include "ODF_DBVolumeDescriptor.h"
#include "ODF_Signal_DBVolumeRegistration.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ODF_Signal_TypeRegistration.h"
#include "ObjectDefinitionFactory.h"

#include <atomic>

namespace
{
// Set by the first theta motor that registers; the database takes each type and object once.
std::atomic<bool> defaultsRegistered{false};

const char* const DEFAULTS_VOLUME = "drivedefaultinvis";

// The names are looked up as text: the default and the replacements that ThetaMotor selects must
// each appear here. Only ThetaDrivePP_R1 carries an idxsrchvltgfact in its json.
struct DefaultDriveObject
{
    const char* name;
    const char* json;
};

// In the order they are defined.
const DefaultDriveObject defaultObjects[] = {
    {"ThetaDrivePP_R2",
     R"({"driveparam":{"geartype":3,"gearratio":32.0,"turnsense":1,"refblocksetval":373,"scndblocksetval":-13,)"
     R"("pathchecktolerance":1.0,"currentopma":2000,"currentinitma":2000,"speedopappunits":315,)"
     R"("speedinitappunits":30,"accelopappunits":600}})"},
    {"ThetaDrivePP_R1",
     R"({"driveparam":{"geartype":3,"gearratio":50.0,"turnsense":-1,"refblocksetval":-14.8,)"
     R"("scndblocksetval":371.2,"pathchecktolerance":1.0,"currentopma":2500,"currentinitma":2500,)"
     R"("speedopappunits":210,"speedinitappunits":30,"accelopappunits":600,"idxsrchvltgfact":1.2}})"},
    {"ThetaDriveLP2_50",
     R"({"driveparam":{"geartype":2,"gearratio":50.0,"turnsense":-1,"refblocksetval":-13,"scndblocksetval":373,)"
     R"("pathchecktolerance":1.0,"currentopma":1000,"currentinitma":1000,"speedopappunits":210,)"
     R"("speedinitappunits":30,"accelopappunits":600}})"},
    {"ThetaDriveLP2_25",
     R"({"driveparam":{"geartype":2,"gearratio":25.0,"turnsense":-1,"refblocksetval":-13,"scndblocksetval":373,)"
     R"("pathchecktolerance":1.0,"currentopma":1000,"currentinitma":1000,"speedopappunits":210,)"
     R"("speedinitappunits":30,"accelopappunits":600}})"},
};
}  // namespace

void ThetaMotor::registerDefaultDriveObjects()
{
    // exchange sets the flag and returns its former value in one step, so of two motors
    // registering at the same time just one goes on.
    if (defaultsRegistered.exchange(true))
        return;
    // Volumes and type go first because the object definitions below name them. The signals are
    // handed over as bare pointers and not deleted here.
    ObjectDefinitionFactory::SendToHostingDevice(
        new ODF_Signal_DBVolumeRegistration(ODF_DBVolumeDescriptor{DEFAULTS_VOLUME, 1100, false, false, true}));
    // Has the name that phase 3 sets as the restore volume; the two must stay equal.
    ObjectDefinitionFactory::SendToHostingDevice(
        new ODF_Signal_DBVolumeRegistration(ODF_DBVolumeDescriptor{"drivepersistrestore", 0, false, false, false}));
    ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_TypeRegistration(&ODFObject_PelkoThetaDrive::typeDescriptor));
    // Held by a reference for the whole loop, so the c_str() pointers taken from it stay valid.
    const std::string& typeName = ODFObject_PelkoThetaDrive::typeDescriptor.typeName();
    for (const DefaultDriveObject& object : defaultObjects)
    {
        ObjectDefinitionFactory::SendToHostingDevice(
            new ODF_Signal_ObjectDefinition(DEFAULTS_VOLUME, object.name, typeName.c_str(), object.json, false));
    }
}

// Withdraws nothing already sent: it only lets the next registering theta motor send the volumes,
// the type and the four objects once more.
void ThetaMotor::allowDefaultDriveObjectsAgain() { defaultsRegistered = false; }

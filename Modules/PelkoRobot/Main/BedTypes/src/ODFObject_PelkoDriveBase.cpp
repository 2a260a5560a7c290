/*
 * Reads and writes the parameters of one drive, held in a single record under the JSON key
 * driveparam. PopulateFromJson does the full, checked read, and ContributeToVariant writes the
 * same twelve values back. ParameterNode and GearRatioNode only peek into a JSON tree, so a caller
 * can find out whether values are there without provoking error reports.
 */
#include "ODFObject_PelkoDriveBase.h"

#include "CAVariant.h"
#include "ODF_JsonKey.h"
#include "ODF_JsonNode.h"
#include "ODF_KeyValuePair.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODFObject_PelkoDriveBase, ODFObject_TypeBase, SignalType::KIND_OTHER, "ODFObject_PelkoDriveBase")

namespace
{
const ODF_JsonKey driveparamKey("driveparam", false);
const ODF_JsonKey geartypeKey("geartype", false);
const ODF_JsonKey gearratioKey("gearratio", false);
const ODF_JsonKey turnsenseKey("turnsense", false);
const ODF_JsonKey refblocksetvalKey("refblocksetval", false);
const ODF_JsonKey scndblocksetvalKey("scndblocksetval", false);
const ODF_JsonKey pathchecktoleranceKey("pathchecktolerance", false);
const ODF_JsonKey currentopmaKey("currentopma", false);
const ODF_JsonKey currentinitmaKey("currentinitma", false);
const ODF_JsonKey speedopappunitsKey("speedopappunits", false);
const ODF_JsonKey speedinitappunitsKey("speedinitappunits", false);
const ODF_JsonKey accelopappunitsKey("accelopappunits", false);
// The one key here flagged as optional; the others are expected in every driveparam object.
const ODF_JsonKey idxsrchvltgfactKey("idxsrchvltgfact", true);

ODFObject_TypeBase* NewDriveBase(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
{
    return new ODFObject_PelkoDriveBase(nameKey, userCookie, objectNumber);
}
} // namespace

// Ties the type's names to the factory above, through which objects of this type can be made
// without naming the class.
const ODF_TypeDescriptor ODFObject_PelkoDriveBase::typeDescriptor("[drivebase]", "driveparams", NewDriveBase);

ODFObject_PelkoDriveBase::ODFObject_PelkoDriveBase(const std::string& nameKey, const std::string& userCookie,
                                                   uint32_t objectNumber)
    : ODFObject_TypeBase(nameKey, userCookie, objectNumber)
{
}

// The caller owns the copy.
ODFObject_TypeBase* ODFObject_PelkoDriveBase::Clone() const
{
    return new ODFObject_PelkoDriveBase(*this);
}

const ODF_TypeDescriptor& ODFObject_PelkoDriveBase::GetTypeDescriptor() const
{
    return typeDescriptor;
}

// Looks the object up by text with the optional flag set, overriding the key's own flag, so a
// missing driveparam is not reported. Callers have to test the returned node with IsPresent.
ODF_JsonNode ODFObject_PelkoDriveBase::ParameterNode(const ODF_JsonNode& root)
{
    ODF_JsonNode parameters = root.Member(driveparamKey.text(), true);
    // The caller may look at only a few members; without this the ones left unread would be
    // reported as unknown.
    parameters.DisableUnknownKeyCheck();
    return parameters;
}

// An absent parameters node is handed back as it is, so one IsPresent test on the result covers
// both a missing driveparam and a missing gearratio.
ODF_JsonNode ODFObject_PelkoDriveBase::GearRatioNode(const ODF_JsonNode& parameters)
{
    return parameters.IsPresent() ? parameters.Member(gearratioKey.text(), true) : parameters;
}

// Uses the keys with their own flags, unlike the two lookups above, so the absence of a required
// member counts as an error here.
void ODFObject_PelkoDriveBase::PopulateFromJson(const ODF_JsonNode& root)
{
    const ODF_JsonNode node = root.Member(driveparamKey);
    node.Member(geartypeKey).ReadInt(params.geartype, 0, 0);
    // The lower limit is above zero, which rules out a zero or negative ratio.
    node.Member(gearratioKey).ReadDouble(params.gearratio, 0.001, 1000.0);
    node.Member(turnsenseKey).ReadInt(params.turnsense, -1, 1);
    node.Member(refblocksetvalKey).ReadDouble(params.refblocksetval, 0.0, 0.0);
    node.Member(scndblocksetvalKey).ReadDouble(params.scndblocksetval, 0.0, 0.0);
    // The huge upper limit leaves zero as the only bound that matters in practice.
    node.Member(pathchecktoleranceKey).ReadDouble(params.pathchecktolerance, 0.0, 1e307);
    // Both currents share the range 100 to 3500, but they are not compared with each other.
    node.Member(currentopmaKey).ReadInt(params.currentopma, 100, 3500);
    node.Member(currentinitmaKey).ReadInt(params.currentinitma, 100, 3500);
    node.Member(speedopappunitsKey).ReadDouble(params.speedopappunits, 0.0, 0.0);
    node.Member(speedinitappunitsKey).ReadDouble(params.speedinitappunits, 0.0, 0.0);
    node.Member(accelopappunitsKey).ReadDouble(params.accelopappunits, 0.0, 0.0);
    node.Member(idxsrchvltgfactKey).ReadDouble(params.idxsrchvltgfact, 0.5, 1.5);
}

// Writes every parameter, the optional idxsrchvltgfact included, so the output states the value in
// use even where the input left it out.
void ODFObject_PelkoDriveBase::ContributeToVariant(CAVariant& object) const
{
    CAVariant node(VARIANT_OBJECT);
    ODF_KeyValuePair(geartypeKey, CAVariant(params.geartype)).AddTo(node);
    ODF_KeyValuePair(gearratioKey, CAVariant(params.gearratio)).AddTo(node);
    ODF_KeyValuePair(turnsenseKey, CAVariant(params.turnsense)).AddTo(node);
    ODF_KeyValuePair(refblocksetvalKey, CAVariant(params.refblocksetval)).AddTo(node);
    ODF_KeyValuePair(scndblocksetvalKey, CAVariant(params.scndblocksetval)).AddTo(node);
    ODF_KeyValuePair(pathchecktoleranceKey, CAVariant(params.pathchecktolerance)).AddTo(node);
    ODF_KeyValuePair(currentopmaKey, CAVariant(params.currentopma)).AddTo(node);
    ODF_KeyValuePair(currentinitmaKey, CAVariant(params.currentinitma)).AddTo(node);
    ODF_KeyValuePair(speedopappunitsKey, CAVariant(params.speedopappunits)).AddTo(node);
    ODF_KeyValuePair(speedinitappunitsKey, CAVariant(params.speedinitappunits)).AddTo(node);
    ODF_KeyValuePair(accelopappunitsKey, CAVariant(params.accelopappunits)).AddTo(node);
    ODF_KeyValuePair(idxsrchvltgfactKey, CAVariant(params.idxsrchvltgfact)).AddTo(node);
    // Wraps the twelve values in driveparam, the level at which PopulateFromJson looks for them.
    ODF_KeyValuePair(driveparamKey, node).AddTo(object);
}

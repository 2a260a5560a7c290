#include "ODFObject_Plate.h"
#include "ODFObject_PlateBase.h"
#include "ODFObject_PlateBase_DVDHSetValues.h"
#include "ODFObject_Plate_DVDHSetValues.h"
#include "ODFObject_SBSPlate.h"
#include "ODF_PlateJsonKeys.h"
#include "ODF_TestSupport.h"
#include "ProcessSingletonPerBlockSetupHelper.h"
#include "SignalRegistry.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>

namespace
{
// Every static registration of the object definitions that lives in this library's sources, checked
// against the registries they are made in.
TEST(ODF_StaticRegistrationsTest, EveryRegistrationOfTheSubsystemIsMadeBeforeMain)
{
    struct Descriptor
    {
        const ODF_TypeDescriptor& descriptor;
        const SignalType& record;
        const char* typeName;
        const char* jsonKey;
        const char* className;
    };
    const Descriptor descriptors[] = {
        {ODFObject_Plate::typeDescriptor, ODFObject_Plate::classType(), "plate", "plate", "ODFObject_Plate"},
        {ODFObject_PlateBase::typeDescriptor, ODFObject_PlateBase::classType(), "platebase", "plate",
         "ODFObject_PlateBase"},
        {ODFObject_PlateBase_DVDHSetValues::typeDescriptor, ODFObject_PlateBase_DVDHSetValues::classType(),
         "platebasedvdhsetvalues", "platedvdhsetvalues", "ODFObject_PlateBase_DVDHSetValues"},
        {ODFObject_Plate_DVDHSetValues::typeDescriptor, ODFObject_Plate_DVDHSetValues::classType(),
         "platedvdhsetvalues", "platedvdhsetvalues", "ODFObject_Plate_DVDHSetValues"},
        {ODFObject_SBSPlate::typeDescriptor, ODFObject_SBSPlate::classType(), "sbsplate", "plate", "ODFObject_SBSPlate"},
    };
    for (const Descriptor& each : descriptors)
    {
        EXPECT_EQ(each.descriptor.typeName(), each.typeName);
        EXPECT_EQ(each.descriptor.jsonKey(), each.jsonKey);
        EXPECT_EQ(std::string(each.record.getName()), each.className);
        EXPECT_EQ(SignalRegistry::instance().find(each.record.getClassId(), SignalRegistry::LIST_ALL), &each.record);
        EXPECT_EQ(SignalRegistry::instance().find(each.record.getClassId(), SignalRegistry::LIST_SIGNALS), nullptr)
            << each.className << " is no signal type";
    }

    // The base of every object class has its type record but no descriptor.
    EXPECT_EQ(std::string(ODFObject_TypeBase::classType().getName()), "ODFObject_TypeBase");
    EXPECT_EQ(SignalRegistry::instance().find(ODFObject_TypeBase::classId(), SignalRegistry::LIST_ALL),
              &ODFObject_TypeBase::classType());

    std::set<std::string> signalTypes;
    std::istringstream listed(SignalRegistry::instance().list(0));
    for (std::string line; std::getline(listed, line);)
        if (const size_t dash = line.find(" - "); dash != std::string::npos)
            signalTypes.insert(line.substr(dash + 3));
    for (const char* name :
         {"ODF_Action", "ODF_Signal_DBDelete", "ODF_Signal_DBQuery", "ODF_Signal_InternalObjDefDone", "ODF_Signal_List",
          "ODF_Signal_ObjectDefinition", "ODF_Signal_ObjectQuery", "ODF_Signal_UpdateSubscription",
          "ODF_Signal_DBVolumeRegistration", "ODF_Signal_ObjectSubscriptionUpdate", "ODF_Signal_TypeRegistration",
          "ODF_LocalObjectQuerySync"})
        EXPECT_EQ(signalTypes.count(name), 1u) << name;

    for (const char* name : {"ObjectDefinitionFactory", "ODF_LocalObjectContainer", "ODF_Device"})
        EXPECT_NE(TraceRegistry::instance().findScope(name), nullptr) << name;

    std::set<std::string> usages;
    for (const TraceFunction* function : TraceRegistry::instance().getFunctions())
        usages.insert(function->getUsage());
    for (const char* usage :
         {"ODF_LocalObjectContainers_EmulateEmptyEntry(int locID_Start [, int locID_End = -1 [, int emulateEmpty = 1 ]] )",
          "ODF_LocalObjectContainers_List()",
          "ODF_LocalObjectContainers_State(int locID_Start [, int locID_End = -1 [, bool verbose = 0]])",
          "ODF_Subscriptions()"})
        EXPECT_EQ(usages.count(usage), 1u) << usage;

    EXPECT_EQ(ProcessSingletonPerBlockRegistry::BLOCK_SLOTS, 100u);
}

TEST(ODF_StaticRegistrationsTest, TheMemberKeysKeepTheCaseOfTheirKind)
{
    using namespace ODF_PlateJsonKeys;
    const std::pair<const ODF_JsonKey*, const char*> keys[] = {
        {&grids, "GRIDS"}, {&gridsdvdh, "GRIDSDVDH"}, {&height, "height"}, {&length, "LENGTH"}, {&plate, "PLATE"},
        {&platedvdh, "PLATEDVDH"}, {&rcrangeoverlap, "rcrangeoverlap"}, {&width, "WIDTH"}, {&depth, "DEPTH"},
        {&diameter, "DIAMETER"}, {&grid_distance, "GRID_DISTANCE"}, {&grid_height, "GRID_HEIGHT"},
        {&grid_idx, "GRID_IDX"}, {&grid_num_points, "GRID_NUM_POINTS"}, {&grid_offset, "GRID_OFFSET"},
        {&grid_offsetshift_evenrc, "grid_offsetshift_evenrc"}, {&grid_type, "GRID_TYPE"},
        {&idxaddress_global, "idxaddress_global"}, {&idxaddress_meander, "idxaddress_meander"},
        {&idxaddress_origin, "idxaddress_origin"}, {&idxaddress_runsfastincolumns, "idxaddress_runsfastincolumns"},
        {&idxaddress_start_idx, "idxaddress_start_idx"}, {&isFunnel, "isfunnel"},
        {&isindexaddressed, "ISINDEXADDRESSED"}, {&pusherTouch, "pushertouch"}, {&isrectangular, "ISRECTANGULAR"},
        {&issealed, "issealed"}, {&rc_origin, "rc_origin"}, {&rc_start_idx, "rc_start_idx"}, {&volume, "VOLUME"},
        {&wellbsf, "WELLBSF"},
    };
    EXPECT_EQ(std::size(keys), 31u);
    for (const auto& [key, text] : keys)
    {
        EXPECT_EQ(key->text(), text);
        EXPECT_EQ(key->isOptional(), std::islower(static_cast<unsigned char>(text[0])) != 0) << text;
    }
    // The identity keys, as an identity writes them.
    const std::string identity = ODF_ObjectIdentity("user", "K", "sbsplate", 1, 2).ToJSONText();
    for (const char* member : {"\".KEYS\"", "\"dbvolume\"", "\"NAMEKEY\"", "\"objectid\"", "\"TYPENAME\"", "\"usercookie\""})
        EXPECT_NE(identity.find(member), std::string::npos) << member << " in " << identity;
}

TEST(ODF_StaticRegistrationsTest, ADefinitionNamingABracketedBaseTypeIsRefusedAsUnregistered)
{
    FactoryBlock database(false);
    std::vector<std::string> report;
    const std::string text = "{\".keys\": {\"namekey\": \"R\", \"typename\": \"[RackBase]\"}, \"plate\": {}}";
    auto* definition = new ODF_Signal_ObjectDefinition("user", 0, true);
    definition->jsonText().push_back(text);
    int32_t reply = -1;
    database.Request<ODF_Signal_ObjectDefinition>(definition, [&](ODF_Signal_ObjectDefinition& back) { reply = back.getResult(); });
    EXPECT_EQ(reply, 30500);
}
}  // namespace

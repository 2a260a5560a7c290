/*
 * Gives each of the nine drawer and container places its name, its two registry entries and a
 * container for the plate assigned to it. The constructor picks the entries by drawer and
 * container and hands the plate entry to the plate container; assignedPlate() later reads the
 * plate back from there. toString() shows the hardware association and two of the change stamps.
 */
#include "UserAccessGrid.h"

#include "ODFObject_SBSPlate.h"
#include "ODF_LocalObjectContainer.h"
#include "RegistryEntries.h"

namespace
{
// Indexed by container - 1, so container 1 is F, 2 is M and 3 is B, in the order of ENTRIES.
constexpr char CONTAINER_LETTERS[] = {'F', 'M', 'B'};

struct GridEntries
{
    CARegEntry* plate;
    CARegEntry* rotation;
};

// Drawer by drawer, containers 1 to 3.
const GridEntries ENTRIES[] = {
    {&RegistryEntries::Robot_BedConfig_D1F_SBSPlate, &RegistryEntries::Robot_BedConfig_D1F_Rot},
    {&RegistryEntries::Robot_BedConfig_D1M_SBSPlate, &RegistryEntries::Robot_BedConfig_D1M_Rot},
    {&RegistryEntries::Robot_BedConfig_D1B_SBSPlate, &RegistryEntries::Robot_BedConfig_D1B_Rot},
    {&RegistryEntries::Robot_BedConfig_D2F_SBSPlate, &RegistryEntries::Robot_BedConfig_D2F_Rot},
    {&RegistryEntries::Robot_BedConfig_D2M_SBSPlate, &RegistryEntries::Robot_BedConfig_D2M_Rot},
    {&RegistryEntries::Robot_BedConfig_D2B_SBSPlate, &RegistryEntries::Robot_BedConfig_D2B_Rot},
    {&RegistryEntries::Robot_BedConfig_D3F_SBSPlate, &RegistryEntries::Robot_BedConfig_D3F_Rot},
    {&RegistryEntries::Robot_BedConfig_D3M_SBSPlate, &RegistryEntries::Robot_BedConfig_D3M_Rot},
    {&RegistryEntries::Robot_BedConfig_D3B_SBSPlate, &RegistryEntries::Robot_BedConfig_D3B_Rot},
};

const GridEntries& EntriesOf(int32_t drawer, int32_t container)
{
    // Nothing checks the range: both numbers must be 1 to 3. Drawer 2, container 3 gives (2 - 1) *
    // 3 + 3 - 1 = 5, the D2B row.
    return ENTRIES[(drawer - 1) * 3 + container - 1];
}
}  // namespace

// Members are initialized in the order of their declaration, so name must be declared before
// plateContainer, whose own name is built from it.
UserAccessGrid::UserAccessGrid(int32_t drawer, int32_t container)
    : drawer(drawer), container(container),
      name("D" + std::to_string(drawer) + CONTAINER_LETTERS[container - 1]),
      plateContainer(std::make_unique<ODF_LocalObjectContainer>("BedConfig_" + name + "_SBSPlate",
                                                                 ODFObject_SBSPlate::classId(),
                                                                 EntriesOf(drawer, container).plate, false)),
      rotationEntry(EntriesOf(drawer, container).rotation), assignmentStamp(ChangeId::fresh()), stamp(ChangeId::fresh()),
      calibStamp(ChangeId::fresh())
{
}

// Defaulted here, where ODF_LocalObjectContainer is complete, as the unique_ptr needs to delete
// it.
UserAccessGrid::UserAccessGrid(UserAccessGrid&&) noexcept = default;

UserAccessGrid::~UserAccessGrid() = default;

const ODFObject_Plate* UserAccessGrid::assignedPlate() const
{
    // Null both when the container holds no object and when its object is not a plate.
    return dynamic_cast<const ODFObject_Plate*>(plateContainer->GetLocalObject());
}

std::string UserAccessGrid::toString() const
{
    std::string text = "User-acces-grid '" + name + "',";
    if (associated)
        text += "associated (HWPI=" + std::to_string(HWPI) + ", location=" + std::to_string(locationIndex) + ")," +
                (loadingLocation ? "loading location" : "built-in-grid");
    else
        text += "NOT ASSOCIATED TO HW";
    return text + ",S=" + stamp.toString() + ",SC=" + calibStamp.toString();
}

#pragma once

#include "ChangeId.h"
#include "ODF_LocationAddress.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

class CARegEntry;
class ODF_LocalObjectContainer;
class ODFObject_Plate;

// One bed position as the user addresses it (drawer 1 to 3, container 1 front, 2 middle, 3 back) and the
// payload location mapped to it, with the plate assigned to it and the vessel locks held on it. Used on
// the bed configuration manager's thread.
struct UserAccessGrid
{
    static constexpr int32_t NOT_SET = std::numeric_limits<int32_t>::min();

    UserAccessGrid(int32_t drawer, int32_t container);
    UserAccessGrid(UserAccessGrid&&) noexcept;
    ~UserAccessGrid();

    // The plate object assigned to the grid, or null.
    const ODFObject_Plate* assignedPlate() const;

    // "User-acces-grid '<name>'," then the association, ",S=<stamp>,SC=<calibration stamp>".
    std::string toString() const;

    struct LockCookie
    {
        ODF_LocationAddress address;
        std::string name;
        // The address text and "'<name>'".
        std::string toString() const { return address.ToString() + "'" + name + "'"; }
    };

    int32_t drawer;
    int32_t container;
    std::string name;
    bool associated = false;
    int32_t HWPI = NOT_SET;
    int32_t locationIndex = NOT_SET;
    bool loadingLocation = false;
    // The assigned plate's object container, kept in the grid's registry entry, and the registry entry of
    // the assigned rotation.
    std::unique_ptr<ODF_LocalObjectContainer> plateContainer;
    CARegEntry* rotationEntry;
    std::string assignedKey;
    ChangeId assignmentStamp;
    int32_t rotation = 2;
    std::string shadowKey;
    int32_t shadowRotation = 2;
    bool mismatch = false;
    std::map<int32_t, LockCookie> locks;
    ChangeId stamp;
    ChangeId calibStamp;
};

#pragma once

#include <cstdint>
#include <string>

// The version information of the cores: one implementation per core, made and destroyed by core type
// on the thread of the core's manager and entered under the core's block, where VersionInfo finds it.
// The implementation of the program's own firmware (core type 1 resident, 2 main) is the main
// implementation, which the module's further cores (3, 4) share; with the multiple flag the static
// core's is the multiple implementation, which keeps the types of the announced cores (4) in
// "VersInfoDyn.txt". Hosted slaves (5 to 8) get implementations of their own. The getters here answer
// the main implementation's values, for any thread.
class VersionInfoExtended
{
public:
    // Makes (or, for types 3 and 4, shares) the implementation of the calling block for the core type
    // and enters it; name is the core's name, type and serial those of a hosted slave. Unknown types
    // panic "invalid core type for VersionInfo" and get no implementation.
    static void Create(int32_t coreType, const std::string& name, const std::string& type, const std::string& serial);
    // Destroys (or, for types 3 and 4, lets go) the calling block's implementation and removes its entry.
    static void Destroy();

    // Revision and build number of the running firmware of the module: the resident ones while it runs
    // the resident firmware.
    static std::string GetRevision();
    static std::string GetBuildNumber();
    // The build number read as a decimal number; 0 without one.
    static int GetBuildNumberValue();
    static std::string GetSerialNumber();
    static std::string GetOwnType();
    // Whether the revision's first character comes after "S".
    static bool IsLateRevision();

    // For the calling block's bus slave (core types 5 and 6) only; other types panic "<operation> not
    // allowed for this type of core". SetHostID tells the slave who hosts it.
    static void SetHostID(const std::string& type, const std::string& serial);
    static void SetMainAvailable(bool flag);
    static void SetResidentAvailable(bool flag);

    // The last step of the start, from the static core's INIT phase 6: with the multiple flag, the
    // dynamic entries of cores that were not announced are dropped and the rest written.
    static void FinishStart();
    // Selects the multiple implementation for the static core; set before the static core is built.
    static void EnableMultiple();
};

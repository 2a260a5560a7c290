#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// The configuration record of one core (a block of processes): its name, its core type, the flags that
// its processes set while the core comes up, and the two functions its builder installs. Any code in a
// process of the core finds the record of its own block with Current.
//
// The core's base object owns the record as a member; the record enters itself in a per-block table
// when it is made (on the core builder's thread, in the core's block) and leaves it when it goes. Any
// thread of the core may read its record; its flags are set by the core's processes.
class CoreConfiguration
{
public:
    // Whether a model text belongs to this core.
    using TypeCheckFunction = std::function<bool(const std::string& model)>;
    // The product family of the module from its type and two facts about its serial number.
    using FamilyFunction =
        std::function<std::string(const std::string& coreType, bool serialHasLetterAtThird, bool serialNumberAtLeast55000)>;

    // Default size handed to the result-data process of a dynamic core.
    static constexpr uint32_t DEFAULT_RESULT_STORAGE_SIZE = 0x80000;

    // Enters the record for the calling block; a full table panics "Too many blocks".
    explicit CoreConfiguration(const std::string& name);
    // Removes the record from the table (under the block it was entered for); panics "Block not found"
    // when it is not there.
    virtual ~CoreConfiguration();
    CoreConfiguration(const CoreConfiguration&) = delete;
    CoreConfiguration& operator=(const CoreConfiguration&) = delete;

    // The record of the calling thread's block; panics "Block not found" (and answers none when the
    // panic returns) when the block has none.
    static CoreConfiguration* Current();
    // Whether the calling thread's block has a record.
    static bool Exists();
    // True when the calling block has no record or has its abort checks switched off.
    static bool AbortChecksRelaxed();

    const std::string& GetName() const { return name; }
    int32_t GetType() const { return type; }
    void SetType(int32_t coreType) { type = coreType; }

    void SetUsesInterrupts() { usesInterrupts = true; }
    bool UsesInterrupts() const { return usesInterrupts; }
    void SetInterruptsOpen(bool open) { interruptsOpen = open; }
    bool InterruptsOpen() const { return interruptsOpen; }
    void SetAbortChecksOff(bool off = true) { abortChecksOff = off; }
    bool AbortChecksOff() const { return abortChecksOff; }
    // Whether the core takes commands from outside: not while its manager builds it and runs its INIT
    // phases (its processes open their stores meanwhile), nor from its first DEINIT phase on (they close
    // them). A record that no manager runs (a test's) takes them from the start.
    void SetServing(bool serving) { servingCommands = serving; }
    bool IsServing() const { return servingCommands; }
    uint32_t GetResultStorageSize() const { return resultStorageSize; }
    // Whether the core's bus node declares device attribute 1024 besides its others; set by the core's
    // builder before INIT phase 1.
    void SetAsksAttribute1024(bool asks) { asksAttribute1024 = asks; }
    bool AsksAttribute1024() const { return asksAttribute1024; }

    void setFamilyFunction(FamilyFunction function) { familyFunction = std::move(function); }
    void setTypeCheckFunction(TypeCheckFunction function) { typeCheckFunction = std::move(function); }

    // The type check function's answer for model; false while none is installed.
    bool CheckType(const std::string& model) const;
    // The family function's answer for the own module's type and serial number; empty while none is
    // installed.
    std::string GetFamily() const;
    // Panics when the core's flags or installed functions do not fit its type.
    void Validate() const;

private:
    std::string name;
    // Set by the core's builder and its processes while other processes of the core (every abort
    // signal's check, for one) read them without a lock.
    std::atomic<int32_t> type;
    std::atomic<bool> usesInterrupts;
    std::atomic<bool> interruptsOpen;
    std::atomic<bool> abortChecksOff;
    uint32_t resultStorageSize;
    std::atomic<bool> asksAttribute1024{false};
    std::atomic<bool> servingCommands{true};
    TypeCheckFunction typeCheckFunction;
    FamilyFunction familyFunction;
    // The block the record was entered for.
    int32_t block;
};

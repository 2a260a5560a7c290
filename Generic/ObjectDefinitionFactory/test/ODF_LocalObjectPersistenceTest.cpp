#include "ODF_ContainerTestSupport.h"

#include "AsyncTraceLines.h"
#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "CARegistry.h"
#include "CAVariant.h"
#include "RegistryFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
CARegEntry ruleEntry(CAVariant(), "ODFPersistenceTest", "Rule");
CARegEntry restartEntry(CAVariant(), "ODFPersistenceTest", "Restart");
CARegEntry defaultRestartEntry(CAVariant(), "ODFPersistenceTest", "DefaultRestart");
CARegEntry clearedEntry(CAVariant(), "ODFPersistenceTest", "Cleared");
CARegEntry emulatedEntry(CAVariant(), "ODFPersistenceTest", "Emulated");
CARegEntry savedEntry(CAVariant(), "ODFPersistenceTest", "Saved");
CARegEntry refusedEntry(CAVariant(), "ODFPersistenceTest", "Refused");

// A start of the module: a new object database with the built-in object "D" in "default", the
// process that owns the containers, and the trace lines of the containers. The registry entries keep
// their values from one start to the next, as the registry's files do.
class ModuleStart
{
public:
    ModuleStart()
    {
        EXPECT_EQ(database.Define("default", "D"), 0);
        RunInBlock(database.block, [&] {
            lines = std::make_unique<AsyncTraceLines>(std::initializer_list<const char*>{"ODF_LocalObjectContainer"},
                                                      TraceScope::ASYNC | TraceScope::LEVEL1);
        });
    }
    ~ModuleStart()
    {
        RunInBlock(database.block, [&] { lines.reset(); });
    }
    // The entry's value for the core of the owner.
    CAVariant Stored(const CARegEntry& entry)
    {
        CAVariant value;
        owner.Run([&] { value = entry.Get(); });
        return value;
    }
    bool Traced(const std::string& line)
    {
        return WaitUntil([&] {
            const std::vector<std::string> taken = lines->Lines();
            return std::find(taken.begin(), taken.end(), line) != taken.end();
        });
    }

    FactoryBlock database{false};
    ContainerOwner owner{database.block};
    std::unique_ptr<AsyncTraceLines> lines;
};

TEST(ODF_LocalObjectPersistenceTest, TheJsonTextIsKeptUnlessTheVolumeIsDefaultOrKeyOnly)
{
    ModuleStart start;
    ASSERT_EQ(start.database.Define("user", "U"), 0);
    struct Case
    {
        const char* volume;
        const char* nameKey;
        const char* keyOnlyVolume;
        bool withData;
    };
    const Case cases[] = {
        {"user", "U", "", true},
        {"default", "D", "", false},
        {"user", "U", "user", false},
        {"user", "U", "default", true},
    };
    for (const Case& each : cases)
    {
        auto container = start.owner.Make("rule", &ruleEntry, false);
        start.owner.Run([&] {
            container->SetKeyOnlyVolume(each.keyOnlyVolume);
            ASSERT_EQ(container->GetNewObject(each.volume, each.nameKey, false), 0);
        });
        const CAVariant stored = start.Stored(ruleEntry);
        EXPECT_EQ(stored.Find("KeyName").GetString(), each.nameKey);
        EXPECT_EQ(stored.HasMember("JSONData"), each.withData) << each.volume << each.keyOnlyVolume;
        if (each.withData)
        {
            EXPECT_EQ(stored.Find("JSONData").GetString(), container->GetLocalObject()->ToJSONText());
        }
        EXPECT_EQ(stored.Find("EmuEmpEnt").GetInt(), 0);
        EXPECT_EQ(stored.MemberCount(), each.withData ? 3u : 2u);
        EXPECT_EQ(container->IsPersistedWithData(), each.withData);
    }
}

TEST(ODF_LocalObjectPersistenceTest, TheNextStartRestoresTheObjectFromItsEntry)
{
    RegistryFiles files;
    std::string core;
    {
        ModuleStart first;
        ASSERT_EQ(first.database.Define("user", "U"), 0);
        auto user = first.owner.Make("user", &restartEntry, false);
        auto builtIn = first.owner.Make("builtIn", &defaultRestartEntry, false);
        first.owner.Run([&] {
            (void)user->GetNewObject("user", "U", false);
            (void)builtIn->GetNewObject("default", "D", false);
        });
        // Nothing changed: nothing is written.
        first.owner.Run([&] { user->Persist(); });
        EXPECT_TRUE(first.Traced(" NOP"));
        first.owner.Run([&] { core = CARegistry::CallerCoreName(); });
    }
    files.ReloadAfterWrites(core, "ODFPersistenceTest");
    ModuleStart second;
    auto user = second.owner.Make("user", &restartEntry, false);
    auto builtIn = second.owner.Make("builtIn", &defaultRestartEntry, false);
    second.owner.Run([&] {
        user->ProvideDefaultObject("default", "D");
        user->InitHW_LoadFromRegistry();
        builtIn->InitHW_LoadFromRegistry();
    });
    // The text was defined again in the restore volume, under a new object number.
    EXPECT_EQ(user->GetObjectIdentity().GetNameKey(), "U");
    EXPECT_EQ(user->GetObjectIdentity().GetDbVolume(), "user");
    EXPECT_TRUE(user->IsPersistedWithData());
    EXPECT_EQ(user->GetLastLoadSource(), ODF_LocalObjectContainer::SOURCE_REGISTRY);
    EXPECT_NE(user->StateText(false).find(" last successful load source: registry"), std::string::npos);
    EXPECT_EQ(user->GetRegistryNameKey(), "U");
    EXPECT_TRUE(second.Traced(" send data for 'U' to volume 'user'."));
    EXPECT_TRUE(second.Traced(" try to load object 'U' back from 'user',"));
    // The built-in object is found by its name key alone.
    EXPECT_EQ(builtIn->GetObjectIdentity().GetDbVolume(), "default");
    EXPECT_FALSE(builtIn->IsPersistedWithData());
    EXPECT_EQ(builtIn->GetLastLoadSource(), ODF_LocalObjectContainer::SOURCE_REGISTRY);
    EXPECT_TRUE(second.Traced(" try to load object 'D' back from '',"));
}

// A change whose entry the registry cannot write is refused: the container keeps the object that the entry
// still names, with its load source and changed flag, also in the file read at the next start.
TEST(ODF_LocalObjectPersistenceTest, AChangeThatTheEntryCannotTakeKeepsTheOldObject)
{
    RegistryFiles files;
    ModuleStart start;
    ASSERT_EQ(start.database.Define("user", "U"), 0);
    ASSERT_EQ(start.database.Define("user", "V"), 0);
    std::string core;
    start.owner.Run([&] { core = CARegistry::CallerCoreName(); });
    struct Case
    {
        const char* name;
        std::function<bool(ODF_LocalObjectContainer&)> refused;
    };
    const Case cases[] = {
        {"another object",
         [](ODF_LocalObjectContainer& container) {
             return container.GetNewObject("user", "V", false) == ODF_LocalObjectContainer::RESULT_NOT_STORED;
         }},
        {"cleared", [](ODF_LocalObjectContainer& container) { return !container.ClearObject(); }},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        auto container = start.owner.Make("refused", &refusedEntry, false);
        start.owner.Run([&] {
            ASSERT_EQ(container->GetNewObject("user", "U", false), ODF_LocalObjectContainer::RESULT_SUCCESS);
            (void)container->TakeChanged();
        });
        files.SetWritable(core, "ODFPersistenceTest", false);
        bool refused = false;
        start.owner.Run([&] { refused = each.refused(*container); });
        files.SetWritable(core, "ODFPersistenceTest", true);
        EXPECT_TRUE(refused);
        EXPECT_EQ(container->GetObjectIdentity().GetNameKey(), "U");
        EXPECT_EQ(container->GetLastLoadSource(), ODF_LocalObjectContainer::SOURCE_ODF_DIRECT);
        EXPECT_FALSE(container->TakeChanged());
        EXPECT_TRUE(container->IsPersistedWithData());
        // The entry still names the object held: nothing is left to write.
        bool persisted = false;
        start.owner.Run([&] { persisted = container->Persist(); });
        EXPECT_TRUE(persisted);
        files.ReloadAfterWrites(core, "ODFPersistenceTest");
        EXPECT_EQ(start.Stored(refusedEntry).Find("KeyName").GetString(), "U");
    }
}

TEST(ODF_LocalObjectPersistenceTest, AClearedContainerStartsWithItsDefaultObject)
{
    {
        ModuleStart first;
        ASSERT_EQ(first.database.Define("user", "U"), 0);
        auto container = first.owner.Make("cleared", &clearedEntry, false);
        first.owner.Run([&] {
            (void)container->GetNewObject("user", "U", false);
            container->ClearObject();
        });
        const CAVariant stored = first.Stored(clearedEntry);
        EXPECT_TRUE(stored.HasMember("KeyName"));
        EXPECT_EQ(stored.Find("KeyName").GetString(), "");
        EXPECT_FALSE(stored.HasMember("JSONData"));
    }
    ModuleStart second;
    auto container = second.owner.Make("cleared", &clearedEntry, false);
    second.owner.Run([&] {
        (void)container->ProvideDefaultObject("default", "D");
        container->InitHW_LoadFromRegistry();
    });
    EXPECT_TRUE(second.Traced(" failed."));
    EXPECT_EQ(container->GetObjectIdentity().GetNameKey(), "D");
    EXPECT_EQ(container->GetLastLoadSource(), ODF_LocalObjectContainer::SOURCE_ODF_DIRECT);
    EXPECT_EQ(second.Stored(clearedEntry).Find("KeyName").GetString(), "D");
}

TEST(ODF_LocalObjectPersistenceTest, AnEmulatedEmptyEntryLastsOneStart)
{
    {
        ModuleStart first;
        ASSERT_EQ(first.database.Define("user", "U"), 0);
        auto container = first.owner.Make("emulated", &emulatedEntry, false);
        auto plain = first.owner.Make("plain", nullptr, false);
        first.owner.Run([&] {
            (void)container->GetNewObject("user", "U", false);
            container->SetEmulateEmptyEntry(true);
            plain->SetEmulateEmptyEntry(true);
        });
        const CAVariant stored = first.Stored(emulatedEntry);
        EXPECT_EQ(stored.Find("KeyName").GetString(), "U");
        EXPECT_EQ(stored.Find("EmuEmpEnt").GetInt(), 1);
        EXPECT_NE(container->StateText(false).find("  persistence with data=1, EMULATE EMPTY ENTRY ON NEXT WAKEUP"),
                  std::string::npos);
        // Without an entry the flag is kept, and nothing shows it.
        EXPECT_EQ(plain->StateText(false).find("persistence"), std::string::npos);
    }
    ModuleStart second;
    auto container = second.owner.Make("emulated", &emulatedEntry, false);
    second.owner.Run([&] {
        (void)container->ProvideDefaultObject("default", "D");
        container->InitHW_LoadFromRegistry();
    });
    EXPECT_TRUE(second.Traced(" EMULATE REGISTRY EMPTY."));
    EXPECT_EQ(container->GetObjectIdentity().GetNameKey(), "D");
    EXPECT_NE(container->StateText(false).find("  persistence with data=0, EMULATED EMPTY ENTRY AT THIS WAKEUP"),
              std::string::npos);
    const CAVariant stored = second.Stored(emulatedEntry);
    EXPECT_EQ(stored.Find("KeyName").GetString(), "D");
    EXPECT_EQ(stored.Find("EmuEmpEnt").GetInt(), 0);
}

TEST(ODF_LocalObjectPersistenceTest, ASavedValueIsReadByItsMembers)
{
    struct Case
    {
        const char* name;
        CAVariant value;
        const char* heldAfter;
        int32_t source;
        bool reportShown;
    };
    CAVariant keyAndZero(VARIANT_OBJECT);
    keyAndZero["KeyName"] = "U";
    keyAndZero["EmuEmpEnt"] = 0;
    CAVariant keyOnly(VARIANT_OBJECT);
    keyOnly["KeyName"] = "U";
    CAVariant refused(VARIANT_OBJECT);
    refused["KeyName"] = "Z";
    refused["JSONData"] = "{\".keys\": {\"namekey\": \"Z\", \"typename\": \"sbsplate\"}, \"plate\": 3}";
    CAVariant missing(VARIANT_OBJECT);
    missing["KeyName"] = "gone";
    const Case cases[] = {
        {"key and EmuEmpEnt 0", keyAndZero, "U", ODF_LocalObjectContainer::SOURCE_REGISTRY, false},
        {"key alone", keyOnly, "U", ODF_LocalObjectContainer::SOURCE_REGISTRY, false},
        {"refused text", refused, "D", ODF_LocalObjectContainer::SOURCE_ODF_DIRECT, true},
        {"unknown key", missing, "D", ODF_LocalObjectContainer::SOURCE_ODF_DIRECT, false},
        {"not an object", CAVariant(7), "D", ODF_LocalObjectContainer::SOURCE_ODF_DIRECT, false},
    };
    ModuleStart start;
    ASSERT_EQ(start.database.Define("user", "U"), 0);
    for (const Case& each : cases)
    {
        auto container = start.owner.Make("saved", &savedEntry, false);
        start.owner.Run([&] {
            {
                CARegUpdateJob job;
                job.Set(savedEntry, each.value);
            }
            (void)container->ProvideDefaultObject("default", "D");
            container->InitHW_LoadFromRegistry();
        });
        EXPECT_EQ(container->GetObjectIdentity().GetNameKey(), each.heldAfter) << each.name;
        EXPECT_EQ(container->GetLastLoadSource(), each.source) << each.name;
        const std::string state = container->StateText(false);
        EXPECT_EQ(state.find("\n INITIAL REGISTRY-DESERIALIZATION FAILED") != std::string::npos, each.reportShown)
            << each.name << "\n" << state;
        const std::string verbose = container->StateText(true);
        EXPECT_EQ(verbose.find("\n INITIAL REGISTRY-DESERIALIZATION FAILED\n  report:\n  ") != std::string::npos,
                  each.reportShown)
            << each.name << "\n" << verbose;
    }
}
}  // namespace

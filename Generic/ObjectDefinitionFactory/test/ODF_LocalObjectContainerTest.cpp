/*
 * Exercises ODF_LocalObjectContainer with objects defined in a test database: loading by name,
 * keeping or dropping the held object, telling listeners, loading a default and printing the
 * state. The fixture's owner makes the containers, and calls that load objects or set listeners go
 * through owner.Run. The last test looks at the containers through ODF_LocalObjectProxy and the
 * registered shell functions. Tests take ids relative to a container they made, never as fixed
 * numbers.
 */
#include "ODF_ContainerTestSupport.h"

#include "CARegEntry.h"
#include "ODF_FormatJsonLines.h"
#include "ODF_LocalObjectProxy.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"

#include <gtest/gtest.h>

TYPED_OBJECT_DEFINE(ContainerOwnerJob, SigBase, SignalType::KIND_SIGNAL, "ContainerOwnerJob")

namespace
{
CARegEntry stateEntry(CAVariant(), "ODFContainerTest", "State");
// Kept apart from stateEntry: a load into a container with that entry leaves its keys there, while
// the default test needs a start-up load that finds nothing.
CARegEntry defaultEntry(CAVariant(), "ODFContainerTest", "Default");

class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fatal, so a test body does not run when its objects could not be defined.
        ASSERT_EQ(database.Define("user", "A"), 0);
        ASSERT_EQ(database.Define("user", "B"), 0);
        // Defined with "plate" as a third argument; loading M into a container of these tests
        // gives result 2, where A and B give 0.
        ASSERT_EQ(database.Define("user", "M", "plate"), 0);
    }

    FactoryBlock database{false};
    // Must stay below database: members are built in the order of declaration, this one needs
    // database.block, and it is destroyed first.
    ContainerOwner owner{database.block};
};

TEST_F(ContainerTest, LocIdsCountUpByOneAndAreNeverReused)
{
    int32_t first = 0;
    {
        // Destroyed at the end of the block, before the next container is made, so a reused id
        // would show up below.
        auto one = owner.Make("one", nullptr, false);
        first = one->GetLOCID();
    }
    auto two = owner.Make("two", nullptr, false);
    auto three = owner.Make("three", nullptr, false);
    EXPECT_EQ(two->GetLOCID(), first + 1);
    EXPECT_EQ(three->GetLOCID(), first + 2);
    EXPECT_EQ(three->LocIdText(), "LOCID=" + std::to_string(first + 2) + " 'three'");
}

TEST_F(ContainerTest, GetNewObjectAnswersItsResultAndKeepsOrDropsTheOldObject)
{
    struct Case
    {
        const char* nameKey;
        bool keepOnFailure;
        int32_t result;
        // The name key of the object held after the second load.
        const char* heldAfter;  // "" for an empty container
        int32_t source;
        bool changed;
    };
    // Each case starts with A held. A name that is not defined gives 1 and M gives 2. After such a
    // failure keepOnFailure decides: false empties the container, sets the source to 0 and marks a
    // change, while true leaves A, source 1 and no change.
    const Case cases[] = {
        {"B", false, 0, "B", 1, true},  {"B", true, 0, "B", 1, true},  {"X", false, 1, "", 0, true},
        {"X", true, 1, "A", 1, false}, {"M", false, 2, "", 0, true}, {"M", true, 2, "A", 1, false},
    };
    for (const Case& each : cases)
    {
        auto container = owner.Make("plate", nullptr, false);
        owner.Run([&] {
            // A fatal assertion inside the lambda leaves only the lambda; the checks after Run
            // still execute.
            ASSERT_EQ(container->GetNewObject("user", "A", false), 0);
            // Clears the flag left by loading A, so the value read later comes from the second
            // load alone.
            ASSERT_TRUE(container->TakeChanged());
            EXPECT_EQ(container->GetNewObject("user", each.nameKey, each.keepOnFailure), each.result);
        });
        // The result of the last attempt is kept even when the container still holds the older
        // object.
        EXPECT_EQ(container->GetLastLoadResult(), each.result) << each.nameKey;
        EXPECT_EQ(container->GetObjectIdentity().GetNameKey(), each.heldAfter) << each.nameKey << each.keepOnFailure;
        EXPECT_EQ(container->GetLastLoadSource(), each.source) << each.nameKey << each.keepOnFailure;
        EXPECT_EQ(container->TakeChanged(), each.changed) << each.nameKey << each.keepOnFailure;
        // TakeChanged resets the flag as it answers, so a second call gives false.
        EXPECT_FALSE(container->TakeChanged());
    }
}

TEST_F(ContainerTest, ListenersAreCalledOncePerChangeAndANullListenerRemovesThemAll)
{
    auto container = owner.Make("plate", nullptr, false);
    CountingListener first;
    CountingListener second;
    owner.Run([&] {
        container->SetUpdateListener(&first, true);
        // Adding the same listener again has no effect: it is called once for the load, not twice.
        container->SetUpdateListener(&first, true);
        container->SetUpdateListener(&second, true);
        (void)container->GetNewObject("user", "A", false);
    });
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    // A failed load that keeps the object still tells, while changed was left set.
    owner.Run([&] { (void)container->GetNewObject("user", "X", true); });
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(second.calls, 2);
    owner.Run([&] {
        // With the flag cleared, the failed load that follows calls nobody, since the object was
        // kept. The first listener therefore goes from 2 to 3 calls through loading B alone.
        EXPECT_TRUE(container->TakeChanged());
        (void)container->GetNewObject("user", "X", true);
        // false removes just this listener, so its count stays at 2.
        container->SetUpdateListener(&second, false);
        (void)container->GetNewObject("user", "B", false);
    });
    EXPECT_EQ(first.calls, 3);
    EXPECT_EQ(second.calls, 2);
    owner.Run([&] {
        // A null pointer removes all listeners even though the second argument is true, so
        // clearing the object below calls nobody.
        container->SetUpdateListener(nullptr, true);
        container->ClearObject();
    });
    EXPECT_EQ(first.calls, 3);
}

TEST_F(ContainerTest, TheDefaultObjectIsLoadedOnlyWhenTheStartUpLoadLeftTheContainerEmpty)
{
    // Without persistence the default waits for the start-up load.
    auto plain = owner.Make("plain", nullptr, false);
    // Answers 1 because nothing is loaded yet; the default is only remembered.
    owner.Run([&] { EXPECT_EQ(plain->ProvideDefaultObject("user", "A"), 1); });
    EXPECT_EQ(plain->GetLocalObject(), nullptr);
    // Needed even for a container without a registry entry, because this step fetches the
    // remembered default.
    owner.Run([&] { plain->InitHW_LoadFromRegistry(); });
    EXPECT_EQ(plain->GetObjectIdentity().GetNameKey(), "A");
    EXPECT_EQ(plain->GetLastLoadSource(), 1);

    // After a start-up load that found nothing, the default is fetched at once.
    auto persisted = owner.Make("persisted", &defaultEntry, false);
    owner.Run([&] { persisted->InitHW_LoadFromRegistry(); });
    EXPECT_EQ(persisted->GetLocalObject(), nullptr);
    owner.Run([&] { EXPECT_EQ(persisted->ProvideDefaultObject("user", "B"), 0); });
    EXPECT_EQ(persisted->GetObjectIdentity().GetNameKey(), "B");
    // A held object is not replaced by a later default.
    owner.Run([&] { EXPECT_EQ(persisted->ProvideDefaultObject("user", "A"), 0); });
    EXPECT_EQ(persisted->GetObjectIdentity().GetNameKey(), "B");
}

TEST_F(ContainerTest, TheStateTextShowsEachPartOnItsLine)
{
    auto empty = owner.Make("empty", nullptr, false);
    const std::string head = "ODF_LocalObjectContainer: " + empty->LocIdText() + ": object type base class='ODFObject_SBSPlate'";
    // A container that has never loaded anything already shows NOT FOUND as its last result.
    EXPECT_EQ(empty->StateText(false), head +
                                           "\n local object=[EMPTY]\n"
                                           " last load result: NOT FOUND\n"
                                           " last successful load source: [EMPTY]");
    EXPECT_EQ(empty->StateText(true), empty->StateText(false));

    // The registry entry and the flag true add the persistence and updating lines, which the
    // container above does not have.
    auto full = owner.Make("full", &stateEntry, true);
    owner.Run([&] { (void)full->GetNewObject("user", "A", false); });
    const ODF_ObjectIdentity identity = full->GetObjectIdentity();
    // The subscription is expected with an empty first key, so its text is built apart from the
    // identity of the held object.
    const std::string keys = ODF_ObjectIdentity("", "A").ToJSONText();
    const std::string tail = " last load result: success\n last successful load source: ODF direct\n"
                             " persistence defined: enable=1, last persisted object keys=" +
                             identity.ToJSONText() + "\n  persistence with data=1\n updating defined: enable=1, subsID=" +
                             std::to_string(full->GetSubsID()) + ", update subscription keys=" + keys;
    const std::string fullHead =
        "ODF_LocalObjectContainer: " + full->LocIdText() + ": object type base class='ODFObject_SBSPlate'";
    EXPECT_EQ(full->StateText(false), fullHead + "\n local object=" + identity.ToJSONText() + "\n" + tail);
    std::vector<std::string> lines;
    // The verbose text replaces the identity with the whole object as formatted JSON, each line
    // indented by two blanks and ended by a line break. The tail follows directly, so it must not
    // begin with a break of its own.
    ODF_FormatJsonLines({full->GetLocalObject()->ToJSONText()}, lines, false);
    std::string verbose = fullHead + "\n local object=";
    for (const std::string& line : lines)
        verbose += "  " + line + "\n";
    EXPECT_EQ(full->StateText(true), verbose + tail);
    EXPECT_GT(full->GetSubsID(), 0);
}

// The result of the shell function whose usage text begins with the prefix, called with the arguments.
int callShellFunction(const std::string& usagePrefix, const std::string& arguments)
{
    for (TraceFunction* function : TraceRegistry::instance().getFunctions())
        if (std::string(function->getUsage()).rfind(usagePrefix, 0) == 0)
        {
            // Parentheses, commas and blanks are delimiters, so "()" leaves no argument at all.
            StringTokenizer tokens(arguments, " (),");
            return function->call(tokens);
        }
    // Reported as a failure here; the -1 below differs from all results the cases expect.
    ADD_FAILURE() << "no shell function " << usagePrefix;
    return -1;
}

TEST_F(ContainerTest, TheProxyListsAllContainersAndSelectsStatesByRange)
{
    std::vector<std::shared_ptr<ODF_LocalObjectContainer>> made;
    for (const char* name : {"c0", "c1", "c2", "c3", "c4", "c5"})
        made.push_back(owner.Make(name, nullptr, false));
    ODF_LocalObjectProxy& proxy = ODF_LocalObjectProxy::Instance();
    const std::string list = proxy.ListText();
    EXPECT_EQ(list.rfind("ODF_LocalObjectProxy:", 0), 0u);
    std::string tail;
    for (const auto& container : made)
        tail += "\n " + container->LocIdText();
    // Only the end of the list is compared, so containers listed earlier do not matter. The new
    // ones must come last and in the order they were made.
    EXPECT_EQ(list.substr(list.size() - tail.size()), tail);

    // Ids count up by one, so made[i] has the id base + i.
    const int32_t base = made.front()->GetLOCID();
    auto states = [&](std::initializer_list<int> indexes, bool verbose) {
        std::string text;
        for (int index : indexes)
            text += "\n" + made[index]->StateText(verbose);
        return text;
    };
    // An upper bound of -1 selects the one container with the first id.
    EXPECT_EQ(proxy.StateText(base + 3, -1, false), states({3}, false));
    // Both ends of the range are included: 2 to 5 gives four states.
    EXPECT_EQ(proxy.StateText(base + 2, base + 5, true), states({2, 3, 4, 5}, true));
    // A range whose end lies before its start selects nothing.
    EXPECT_EQ(proxy.StateText(base + 4, base + 1, false), "");

    // The shell functions want their first integer; the others keep their defaults.
    struct Case
    {
        const char* usagePrefix;
        std::string arguments;
        int result;
    };
    // No argument, or a first one that is not a number, gives 1. The last entry names a container
    // made without a registry entry and still gives 0.
    const Case cases[] = {
        {"ODF_LocalObjectContainers_List(", "()", 0},
        {"ODF_LocalObjectContainers_State(", "(" + std::to_string(base + 3) + ")", 0},
        {"ODF_LocalObjectContainers_State(", "(" + std::to_string(base + 2) + ", " + std::to_string(base + 5) + ", 1)", 0},
        {"ODF_LocalObjectContainers_State(", "()", 1},
        {"ODF_LocalObjectContainers_State(", "(x, 3)", 1},
        {"ODF_LocalObjectContainers_EmulateEmptyEntry(", "()", 1},
        {"ODF_LocalObjectContainers_EmulateEmptyEntry(", "(" + std::to_string(base) + ")", 0},
    };
    for (const Case& each : cases)
        EXPECT_EQ(callShellFunction(each.usagePrefix, each.arguments), each.result) << each.usagePrefix << each.arguments;
}
}  // namespace

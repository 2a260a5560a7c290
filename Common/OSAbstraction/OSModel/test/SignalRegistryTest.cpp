/*
 * Checks how the signal registry finds, creates and lists typed classes by number and by name.
 * Types enter the registry when their SignalType object is constructed, for most of them before
 * main, and the registry is one instance shared by all tests, so whatever a test registers stays
 * visible to the later ones. Signals and other typed classes share the same numbers, but some
 * lookups see signals only. A lookup can succeed where creation answers null, because a class may
 * have no factory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SigBase.h"
#include "SigContainer.h"
#include "SigFast.h"
#include "SigProcessCtrl.h"
#include "SigPlain.h"
#include "SigSyncAck.h"
#include "SigTestSignals.h"
#include "SignalRegistry.h"
#include "SignalType.h"

namespace {

// A typed class that is not a signal, with a fixed number and a factory.
class TestTypedThing : public TypedObject {
    TYPED_OBJECT(TestTypedThing)
};

// A fixed number below those the registry hands out itself.
constexpr uint32_t TEST_THING_ID = 900;

}  // namespace

TYPED_OBJECT_DEFINE(TestTypedThing, TypedObject, SignalType::KIND_OTHER, TEST_THING_ID, "TestTypedThing",
                    &newTypedObject<TestTypedThing>)

namespace {

SignalRegistry& registry()
{
    return SignalRegistry::instance();
}

// The number that list() shows for a signal class of this name; 0 when it is not listed.
uint32_t listedId(const std::string& name)
{
    // Works on lines such as "\n4 - SigFast\n": the tail is found at index 2, the newline before
    // it at 0, and the text between them is "4". The " - " and the newline in the tail keep a name
    // from matching as part of a longer one.
    const std::string text = registry().list(0);
    const std::string tail = " - " + name + "\n";
    const size_t end = text.find(tail);
    if (end == std::string::npos) {
        return 0;
    }
    const size_t begin = text.rfind('\n', end) + 1;
    return static_cast<uint32_t>(std::stoul(text.substr(begin, end - begin)));
}

// Runs first in this file and uses only the registry: the classes of the library's source files are
// registered by the static initialisation of the linked program, before main.
TEST(SignalRegistryTest, LibraryClassesAreRegisteredBeforeMain)
{
    // A number selects one entry, while 0 asks for all of them.
    EXPECT_EQ(registry().list(4), "\n4 - SigFast\n");
    EXPECT_GE(listedId("TickSignal"), SignalRegistry::FIRST_NEW_ID);
    EXPECT_GE(listedId("TimeOverSignal"), SignalRegistry::FIRST_NEW_ID);
    EXPECT_GE(listedId("SigBase"), SignalRegistry::FIRST_NEW_ID);
    std::unique_ptr<TypedObject> fast(registry().createByName("SigFast"));
    ASSERT_NE(fast, nullptr);
    EXPECT_TRUE(fast->isKindOf(4));
    // Signals are given back through free(). The pointer is released first, or unique_ptr would
    // delete the same object again.
    static_cast<SigBase*>(fast.release())->free();
}

TEST(SignalRegistryTest, FixedNumbersOfTheOperatingSystemSignals)
{
    const struct {
        uint32_t classId;
        const char* name;
        const SignalType* type;
    } cases[] = {{0, "SigContainer", &SigContainer::classType()},
                 {2, "SigProcessCtrl", &SigProcessCtrl::classType()},
                 {4, "SigFast", &SigFast::classType()},
                 {5, "SigSyncAck", &SigSyncAck::classType()},
                 {8, "SigPlain", &SigPlain::classType()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SignalType* found = registry().find(c.classId, SignalRegistry::LIST_SIGNALS);
        // Compares addresses: each class has a single SignalType object, and the registry hands
        // out that very one.
        ASSERT_EQ(found, c.type);
        EXPECT_STREQ(found->getName(), c.name);
        EXPECT_EQ(found->getKind(), SignalType::KIND_SIGNAL);
        EXPECT_NE(found->getFactory(), nullptr);

        SigBase* made = dynamic_cast<SigBase*>(registry().create(c.classId));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(&made->getType(), c.type);
        made->free();
        SigBase* byName = dynamic_cast<SigBase*>(registry().createByName(c.name));
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(&byName->getType(), c.type);
        byName->free();
    }
}

TEST(SignalRegistryTest, NumbersFromTheRegistryAreHandedOutInTurn)
{
    // Static because the registry keeps pointing to these objects after the test has ended. They
    // also show that both kinds draw from one sequence: second gets the number right after first.
    static SignalType first(SignalType::KIND_SIGNAL, "RegistryTestFirst");
    static SignalType second(SignalType::KIND_OTHER, "RegistryTestSecond");
    EXPECT_EQ(second.getClassId(), first.getClassId() + 1);
    EXPECT_EQ(first.getFactory(), nullptr);
    // Every number from the first one handed out up to the last is taken.
    for (uint32_t id = SignalRegistry::FIRST_NEW_ID; id <= second.getClassId(); ++id) {
        EXPECT_NE(registry().find(id, SignalRegistry::LIST_ALL), nullptr) << id;
    }
    EXPECT_EQ(registry().find(SignalRegistry::FIRST_NEW_ID - 1, SignalRegistry::LIST_ALL), nullptr);
    EXPECT_EQ(registry().find(first.getClassId(), SignalRegistry::LIST_SIGNALS), &first);
    EXPECT_EQ(registry().find(second.getClassId(), SignalRegistry::LIST_SIGNALS), nullptr);
    EXPECT_EQ(registry().find(second.getClassId(), SignalRegistry::LIST_ALL), &second);
    // Known to the registry but constructed without a factory, so there is nothing to create it
    // with.
    EXPECT_EQ(registry().create(first.getClassId()), nullptr);
    EXPECT_EQ(registry().createByName("RegistryTestFirst"), nullptr);
}

TEST(SignalRegistryTest, OtherTypedClassesAreFoundOnlyAmongAllTypes)
{
    EXPECT_EQ(registry().find(TEST_THING_ID, SignalRegistry::LIST_ALL), &TestTypedThing::classType());
    // The selector 7 searches all types as well.
    EXPECT_EQ(registry().find(TEST_THING_ID, 7), &TestTypedThing::classType());
    EXPECT_EQ(registry().find(TEST_THING_ID, SignalRegistry::LIST_SIGNALS), nullptr);
    // create() makes signals only; createAnyKind() and createByName() also make other typed
    // classes.
    EXPECT_EQ(registry().create(TEST_THING_ID), nullptr);
    std::unique_ptr<TypedObject> thing(registry().createAnyKind(TEST_THING_ID));
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(&thing->getType(), &TestTypedThing::classType());
    std::unique_ptr<TypedObject> byName(registry().createByName("TestTypedThing"));
    EXPECT_NE(byName, nullptr);
    // The list covers signals only, so all that remains is the leading newline.
    EXPECT_EQ(registry().list(TEST_THING_ID), "\n");
}

TEST(SignalRegistryTest, ClassWithoutFactoryIsFoundButNotMade)
{
    EXPECT_EQ(registry().find(SigTestNoFactory::CLASS_ID, SignalRegistry::LIST_SIGNALS), &SigTestNoFactory::classType());
    // The class is registered, yet its missing factory makes all three ways of creation answer
    // null.
    EXPECT_EQ(registry().create(SigTestNoFactory::CLASS_ID), nullptr);
    EXPECT_EQ(registry().createAnyKind(SigTestNoFactory::CLASS_ID), nullptr);
    EXPECT_EQ(registry().createByName("SigTestNoFactory"), nullptr);
}

TEST(SignalRegistryTest, NamesMatchExactly)
{
    for (const char* name : {"SigFas", "SigFastX", "sigfast", "", "SigFast "}) {
        EXPECT_EQ(registry().createByName(name), nullptr) << name;
    }
    // The string has 8 characters, the last one a zero. A comparison that stopped at the zero
    // would take it for "SigFast".
    EXPECT_EQ(registry().createByName(std::string("SigFast\0", 8)), nullptr);
    EXPECT_EQ(registry().create(999), nullptr);
    EXPECT_EQ(registry().find(999, SignalRegistry::LIST_ALL), nullptr);
}

TEST(SignalRegistryTest, ListShowsTheSignalTypesInRegistrationOrder)
{
    EXPECT_EQ(registry().list(SigSyncAck::CLASS_ID), "\n5 - SigSyncAck\n");
    EXPECT_EQ(registry().list(999), "\n");
    const std::string all = registry().list(0);
    EXPECT_EQ(all.front(), '\n');
    // The newline in front keeps the number whole, so an entry ending in 0, such as 10, could not
    // match.
    EXPECT_NE(all.find("\n0 - SigContainer\n"), std::string::npos);
    // The three entries must follow each other directly, so a signal class registered between them
    // would break this check.
    EXPECT_NE(all.find("\n1001 - SigTestPayload\n1002 - SigTestHolder\n1003 - SigTestNoFactory\n"), std::string::npos);
    EXPECT_EQ(all.find("TestTypedThing"), std::string::npos);
}

}  // namespace

#include "ODF_ContainerTestSupport.h"

#include "AsyncTraceLines.h"
#include "ODF_Signal_DBDelete.h"
#include "TraceServerCommands.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class SubscriptionTest : public ::testing::Test
{
protected:
    // The value read on the owner's thread, where updates change the container.
    template <class T>
    T OnOwner(const std::function<T()>& read)
    {
        T value{};
        owner.Run([&] { value = read(); });
        return value;
    }
    // The container's trace lines come from the owner's block.
    void SetUp() override
    {
        RunInBlock(database.block, [&] {
            lines = std::make_unique<AsyncTraceLines>(std::initializer_list<const char*>{"ODF_LocalObjectContainer"},
                                                      TraceScope::ASYNC | TraceScope::LEVEL1);
        });
    }
    void TearDown() override
    {
        RunInBlock(database.block, [&] { lines.reset(); });
    }
    bool WaitForLine(const std::string& line)
    {
        return WaitUntil([&] {
            const std::vector<std::string> taken = lines->Lines();
            return std::find(taken.begin(), taken.end(), line) != taken.end();
        });
    }
    // The listing lines of the subscriptions whose cookie is the container's LOCID. The listing is asked
    // for twice: the factory's thread prints one after the other, so the second heading closes the first
    // listing's lines.
    std::vector<std::string> ListedFor(const ODF_LocalObjectContainer& container)
    {
        static const std::string heading = "ODF_Device::printSubscriptions():";
        ForcedLines forced;
        const std::string cookie = ", aux subscriberID=" + std::to_string(container.GetLOCID()) + ",";
        RunInBlock(database.block, [] {
            TraceServerCommands::Execute("call ODF_Subscriptions()");
            TraceServerCommands::Execute("call ODF_Subscriptions()");
        });
        std::vector<std::string> all;
        EXPECT_TRUE(WaitUntil([&] {
            all = forced.Get();
            return std::count(all.begin(), all.end(), heading) == 2;
        }, "two subscription listings"));
        std::vector<std::string> kept;
        const auto first = std::find(all.begin(), all.end(), heading);
        const auto second = first == all.end() ? all.end() : std::find(first + 1, all.end(), heading);
        for (auto line = first; line != second; ++line)
            if (line->find(cookie) != std::string::npos)
                kept.push_back(*line);
        return kept;
    }
    void Delete(const std::string& nameKey)
    {
        database.Request<ODF_Signal_DBDelete>(new ODF_Signal_DBDelete(ODF_ObjectIdentity("user", nameKey), 0, true),
                                              [](ODF_Signal_DBDelete& back) { EXPECT_EQ(back.getResult(), 0); });
    }

    FactoryBlock database{false};
    ContainerOwner owner{database.block};
    std::unique_ptr<AsyncTraceLines> lines;
};

TEST_F(SubscriptionTest, LoadingAnotherNameKeyEndsTheOldSubscriptionAndMakesANewOne)
{
    ASSERT_EQ(database.Define("user", "A"), 0);
    ASSERT_EQ(database.Define("user", "B"), 0);
    auto container = owner.Make("followed", nullptr, true);
    owner.Run([&] { (void)container->GetNewObject("user", "A", false); });
    const int32_t first = container->GetSubsID();
    EXPECT_GE(first, 1);
    std::vector<std::string> listed = ListedFor(*container);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0].find(" subscription ID=" + std::to_string(first) + ","), std::string::npos);
    EXPECT_NE(listed[0].find("query=" + ODF_ObjectIdentity("", "A").ToJSONText()), std::string::npos);

    owner.Run([&] { (void)container->GetNewObject("user", "B", false); });
    const int32_t second = container->GetSubsID();
    EXPECT_NE(second, first);
    listed = ListedFor(*container);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0].find(" subscription ID=" + std::to_string(second) + ","), std::string::npos);
}

TEST_F(SubscriptionTest, ANewDefinitionReplacesTheCopyAndTheSameObjectChangesNothing)
{
    ASSERT_EQ(database.Define("user", "A"), 0);
    auto container = owner.Make("followed", nullptr, true);
    CountingListener listener;
    owner.Run([&] {
        (void)container->GetNewObject("user", "A", false);
        container->SetUpdateListener(&listener, true);
        (void)container->TakeChanged();
    });
    const uint32_t before = container->GetObjectIdentity().GetObjectNumber();
    // The device's first news is the object held.
    EXPECT_TRUE(WaitForLine(" same object, no update"));
    EXPECT_EQ(listener.calls, 0);

    int32_t number = 0;
    ASSERT_EQ(database.Define("user", "A", "sbsplate", PlateText(), true, &number), 0);
    EXPECT_TRUE(WaitForLine(" different object, update"));
    EXPECT_TRUE(WaitUntil([&] { return listener.calls.load() == 1; }));
    owner.Run([&] {
        EXPECT_EQ(container->GetObjectIdentity().GetObjectNumber(), static_cast<uint32_t>(number));
        EXPECT_NE(container->GetObjectIdentity().GetObjectNumber(), before);
        EXPECT_EQ(container->GetLastLoadSource(), ODF_LocalObjectContainer::SOURCE_ODF_UPDATE);
        EXPECT_NE(container->StateText(false).find(" last successful load source: ODF update"), std::string::npos);
        EXPECT_TRUE(container->TakeChanged());
    });
    EXPECT_EQ(listener.calls, 1);
}

TEST_F(SubscriptionTest, ADeleteEmptiesTheContainerOnlyWithClearOnDelete)
{
    for (const bool clearOnDelete : {true, false})
    {
        const std::string key = clearOnDelete ? "D1" : "D2";
        ASSERT_EQ(database.Define("user", key), 0);
        auto container = owner.Make("followed", nullptr, true);
        owner.Run([&] {
            container->SetClearOnDelete(clearOnDelete);
            (void)container->GetNewObject("user", key, false);
        });
        Delete(key);
        EXPECT_TRUE(WaitUntil([&] {
            return OnOwner<int32_t>([&] { return container->GetLastLoadResult(); }) ==
                   ODF_LocalObjectContainer::RESULT_NOT_FOUND;
        })) << clearOnDelete;
        owner.Run([&] {
            EXPECT_EQ(container->GetLocalObject() == nullptr, clearOnDelete);
            EXPECT_EQ(container->GetSubsID() == 0, clearOnDelete);
            EXPECT_NE(container->StateText(false).find(" last load result: NOT FOUND"), std::string::npos);
        });
        EXPECT_EQ(ListedFor(*container).size(), clearOnDelete ? 0u : 1u);
    }
}

TEST_F(SubscriptionTest, UpdatingCanBeSwitchedAndItsVolumeIsKeptInLowerCase)
{
    ASSERT_EQ(database.Define("user", "A"), 0);
    auto fixed = owner.Make("fixed", nullptr, false);
    auto followed = owner.Make("followed", nullptr, true);
    owner.Run([&] {
        EXPECT_FALSE(fixed->SetUpdatingEnabled(true));
        (void)fixed->GetNewObject("user", "A", false);
        (void)followed->GetNewObject("user", "A", false);
        followed->SetUpdateVolume("User");
    });
    EXPECT_EQ(fixed->GetSubsID(), 0);
    EXPECT_TRUE(ListedFor(*fixed).empty());
    const std::string state = followed->StateText(false);
    EXPECT_EQ(state.substr(state.find("\n updating defined:")),
              "\n updating defined: enable=1, subsID=" + std::to_string(followed->GetSubsID()) +
                  ", update subscription keys=" + ODF_ObjectIdentity("user", "A").ToJSONText());

    owner.Run([&] { EXPECT_FALSE(followed->SetUpdatingEnabled(false)); });
    EXPECT_TRUE(WaitForLine(" unsubscribe"));
    EXPECT_EQ(followed->GetSubsID(), 0);
    EXPECT_TRUE(ListedFor(*followed).empty());
    owner.Run([&] { EXPECT_TRUE(followed->SetUpdatingEnabled(true)); });
    EXPECT_GE(followed->GetSubsID(), 1);
    EXPECT_EQ(ListedFor(*followed).size(), 1u);
}

TEST_F(SubscriptionTest, TheSameObjectLoadedAgainAfterAnUnsubscribeIsFollowedAgain)
{
    ASSERT_EQ(database.Define("user", "A"), 0);
    auto container = owner.Make("followed", nullptr, true);
    owner.Run([&] {
        (void)container->GetNewObject("user", "A", false);
        container->ClearObject();
    });
    EXPECT_EQ(container->GetSubsID(), 0);
    owner.Run([&] { (void)container->GetNewObject("user", "A", false); });
    EXPECT_GE(container->GetSubsID(), 1);
    int32_t number = 0;
    ASSERT_EQ(database.Define("user", "A", "sbsplate", PlateText(), true, &number), 0);
    EXPECT_TRUE(WaitUntil([&] {
        return OnOwner<uint32_t>([&] { return container->GetObjectIdentity().GetObjectNumber(); }) ==
               static_cast<uint32_t>(number);
    }));
}

TEST_F(SubscriptionTest, TwoContainersOnTheSameKeysHoldASubscriptionEach)
{
    ASSERT_EQ(database.Define("user", "A"), 0);
    auto first = owner.Make("first", nullptr, true);
    auto second = owner.Make("second", nullptr, true);
    owner.Run([&] {
        (void)first->GetNewObject("user", "A", false);
        (void)second->GetNewObject("user", "A", false);
    });
    EXPECT_NE(first->GetSubsID(), second->GetSubsID());
    EXPECT_EQ(ListedFor(*first).size(), 1u);
    EXPECT_EQ(ListedFor(*second).size(), 1u);
    // Destroying a container ends its subscription.
    const ODF_LocalObjectContainer* gone = first.get();
    const std::string cookie = ", aux subscriberID=" + std::to_string(gone->GetLOCID()) + ",";
    first.reset();
    ForcedLines forced;
    RunInBlock(database.block, [] { TraceServerCommands::Execute("call ODF_Subscriptions()"); });
    ASSERT_TRUE(WaitUntil([&] { return !forced.Get().empty(); }));
    for (const std::string& line : forced.Get())
        EXPECT_EQ(line.find(cookie), std::string::npos) << line;
}
}  // namespace

/*
 * Sends registration, definition, query and deletion signals to the object database and checks the
 * reply codes, the hits and their order, and the updates sent to subscribers. PopulatedDatabase
 * fills four volumes and remembers the object numbers for the tests that search; the other tests
 * start with a FactoryBlock of their own. Replies are checked in callbacks given to Request, while
 * subscription updates and trace lines are waited for. Many tables are sequences in which a row
 * relies on what the rows before it stored or deleted.
 */
#include "ODF_Device.h"
#include "ODF_Signal_DBDelete.h"
#include "ODF_Signal_DBQuery.h"
#include "ODF_Signal_DBVolumeRegistration.h"
#include "ODF_Signal_ObjectQuery.h"
#include "ODF_TestSupport.h"
#include "PanicRecorder.h"
#include "TraceForced.h"
#include "TraceServerCommands.h"

#include <gtest/gtest.h>

#include <map>

// The object database through its transactions, sent by the direct route from module code of the
// factory's block (or, where said, by the action route or an external requester).
namespace
{
// Writes the hits as "user/A default/A", in the order they came, so that one string comparison
// checks volumes, names and order together. No hits give an empty string.
std::string hitsOf(const std::vector<ODF_ObjectIdentity>& hits)
{
    std::string text;
    for (const ODF_ObjectIdentity& hit : hits)
        text += (text.empty() ? "" : " ") + hit.GetDbVolume() + "/" + hit.GetNameKey();
    return text;
}

std::string withoutNumbers(std::string update)
{
    // Cuts the subscription's key, which is the part before the first colon: "7:-:0" becomes
    // ":-:0". The text must hold a colon, because substr throws when find has found none.
    return update.substr(update.find(':'));
}

// Volumes default (1), user (2), hidden (3: priority 0, not visible) and late (4: searched after
// default), and objects A in default and user, B (a plate) in default, C (a plate) in user, H in hidden,
// L in late.
class PopulatedDatabase : public ::testing::Test
{
protected:
    PopulatedDatabase()
    {
        // The two extra volumes have to be registered before the objects below are defined in
        // them, and their order gives them the indexes 3 and 4.
        RunInBlock(database.block, [&] {
            ObjectDefinitionFactory::SendToHostingDevice(
                new ODF_Signal_DBVolumeRegistration({"hidden", 0, false, false, false}));
            ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_DBVolumeRegistration({"late", 1100, true, true, false}));
        });
        const struct
        {
            const char* volume;
            const char* name;
            const char* type;
        } objects[] = {{"default", "A", "sbsplate"}, {"default", "B", "plate"}, {"user", "A", "sbsplate"},
                       {"user", "C", "plate"},       {"hidden", "H", "sbsplate"}, {"late", "L", "sbsplate"}};
        for (const auto& each : objects)
        {
            int32_t number = 0;
            EXPECT_EQ(database.Define(each.volume, each.name, each.type, PlateText(), false, &number), 0) << each.name;
            // Kept under "volume/name", because A exists twice and its name alone would not tell
            // the two numbers apart.
            numbers[std::string(each.volume) + "/" + each.name] = static_cast<uint32_t>(number);
        }
    }

    FactoryBlock database{false};
    std::map<std::string, uint32_t> numbers;
};

// With an empty volume name "user" is searched before "default"; with allVolumes set, "default"
// comes first. An unknown name gives 30522, but a type without objects, such as "rack", gives 0
// and no hits. Requester 9 gets 0 and no hits from "hidden" unless includeHidden is set, while
// requester 0 only has to name the volume.
TEST_F(PopulatedDatabase, AQueryChoosesItsVolumesSkipsHiddenOnesAndStopsAtTheFirstHitWhenAsked)
{
    // An object number finds its object without a name. The volume index given with it must fit: 0
    // leaves it open, 2 is "user", where B is not (30522), and 9 is no volume (30521).
    const uint32_t numberB = numbers["default/B"];
    const struct
    {
        ODF_ObjectIdentity query;
        int32_t requester;
        bool firstOnly;
        bool allVolumes;
        bool includeHidden;
        int32_t reply;
        const char* hits;
    } cases[] = {
        {ODF_ObjectIdentity("", "A"), 0, true, false, false, 0, "user/A"},
        {ODF_ObjectIdentity("", "A"), 0, false, false, false, 0, "user/A default/A"},
        {ODF_ObjectIdentity("?", "A"), 0, false, true, false, 0, "default/A user/A"},
        {ODF_ObjectIdentity("", "H"), 0, true, false, false, 30522, ""},
        {ODF_ObjectIdentity("hidden", "H"), 0, true, false, false, 0, "hidden/H"},
        {ODF_ObjectIdentity("HIDDEN", "H"), 9, true, false, false, 0, ""},
        {ODF_ObjectIdentity("hidden", "H"), 9, true, false, true, 0, "hidden/H"},
        {ODF_ObjectIdentity("", "", "PLATE"), 0, false, false, false, 0, "user/C default/B"},
        {ODF_ObjectIdentity("", "", "plate"), 0, true, false, false, 0, "user/C"},
        {ODF_ObjectIdentity("", "", "rack"), 0, false, false, false, 0, ""},
        {ODF_ObjectIdentity("default", ""), 0, false, false, false, 0, "default/A default/B"},
        {ODF_ObjectIdentity("?", "?"), 0, true, false, false, 0, "user/A"},
        {ODF_ObjectIdentity("nowhere", "A"), 0, true, false, false, 30521, ""},
        {ODF_ObjectIdentity("", "Z"), 0, false, true, true, 30522, ""},
        {ODF_ObjectIdentity("", "", "", 0, numberB), 0, true, false, false, 0, "default/B"},
        {ODF_ObjectIdentity("", "", "", 2, numberB), 0, true, false, false, 30522, ""},
        {ODF_ObjectIdentity("", "", "", 9, numberB), 0, true, false, false, 30521, ""},
        {ODF_ObjectIdentity("", "", "", 0, numbers["hidden/H"]), 0, true, false, false, 30522, ""},
        {ODF_ObjectIdentity("", "", "", 0, numbers["hidden/H"]), 0, true, true, false, 0, "hidden/H"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.query.ToJSONText() + " from " + std::to_string(each.requester));
        auto* query = new ODF_Signal_DBQuery(each.query, each.requester);
        query->setFirstOnly(each.firstOnly);
        query->setAllVolumes(each.allVolumes);
        query->setIncludeHidden(each.includeHidden);
        database.Request<ODF_Signal_DBQuery>(query, [&](ODF_Signal_DBQuery& back) {
            EXPECT_EQ(back.getResult(), each.reply);
            EXPECT_EQ(hitsOf(back.resultIdentities()), each.hits);
            // The objects and their identities are two parallel lists, so a hit must appear in
            // both.
            EXPECT_EQ(back.resultObjects().size(), back.resultIdentities().size());
        });
    }
}

// Deleting goes in search order, not in the order of definition. Requester 7 removes user/D and is
// then refused by "default" with 30523, before "late" is reached. Requester 0 then removes the two
// that are left, default/D first, and a third attempt finds nothing and gets 30522.
TEST_F(PopulatedDatabase, ADeleteRemovesHitByHitAndStopsAtTheFirstVolumeItMayNotWrite)
{
    for (const char* volume : {"late", "user"})
        EXPECT_EQ(database.Define(volume, "D"), 0);
    EXPECT_EQ(database.Define("default", "D"), 0);
    const struct
    {
        int32_t requester;
        int32_t reply;
        const char* deleted;
    } cases[] = {
        // user first, then default, which an external requester may not write: user's deletion stays.
        {7, 30523, "user/D"},
        {0, 0, "default/D late/D"},
        {0, 30522, ""},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.deleted);
        auto* deletion = new ODF_Signal_DBDelete(ODF_ObjectIdentity("", "D"), each.requester, true);
        // Without this the deletion would not be asked to go on past its first hit, and the rows
        // expect more than one.
        deletion->setFirstOnly(false);
        database.Request<ODF_Signal_DBDelete>(deletion, [&](ODF_Signal_DBDelete& back) {
            EXPECT_EQ(back.getResult(), each.reply);
            EXPECT_EQ(hitsOf(back.deleted()), each.deleted);
        });
    }
}

TEST_F(PopulatedDatabase, AVolumeIsFoundByItsNameWhateverTheCase)
{
    // Has to exist before the registrations, since the second one is what raises the panic text
    // checked at the end.
    PanicRecorder panics;
    RunInBlock(database.block, [&] {
        ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_DBVolumeRegistration({"Rack_D1", 0, false, false, false}));
        ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_DBVolumeRegistration({"rack_d1", 0, false, false, false}));
    });
    // Both spellings reach the same volume, yet both definitions succeed: object names that differ
    // only in case are two objects. The deletion below accordingly removes RACK_D1 alone.
    for (const char* volume : {"Rack_D1", "RACK_D1"})
        EXPECT_EQ(database.Define(volume, volume), 0) << volume;
    auto* deletion = new ODF_Signal_DBDelete(ODF_ObjectIdentity("rack_d1", "RACK_D1"), 0, true);
    database.Request<ODF_Signal_DBDelete>(deletion, [&](ODF_Signal_DBDelete& back) {
        EXPECT_EQ(back.getResult(), 0);
        EXPECT_EQ(hitsOf(back.deleted()), "rack_d1/RACK_D1");
    });
    // Exactly one text is expected, so the first registration and the later uses of the volume
    // must raise none.
    EXPECT_EQ(std::vector<std::string>{"ODF: volume multiply registered"}, panics.Texts());
}

TEST_F(PopulatedDatabase, AnObjectQueryHandsOutACopyThatOutlivesTheStoredObject)
{
    std::unique_ptr<ODFObject_TypeBase> copy;
    database.Request<ODF_Signal_ObjectQuery>(new ODF_Signal_ObjectQuery("", "A", nullptr), [&](ODF_Signal_ObjectQuery& back) {
        EXPECT_EQ(back.getResult(), 0);
        EXPECT_EQ(back.getResultIdentity().GetDbVolume(), "user");
        // The test takes ownership of the object here, and relies on this callback having run by
        // the time Request returns.
        copy.reset(back.TakeObject());
    });
    ASSERT_NE(copy, nullptr);
    auto* deletion = new ODF_Signal_DBDelete(ODF_ObjectIdentity("user", "A"), 0, true);
    database.Request<ODF_Signal_DBDelete>(deletion, [](ODF_Signal_DBDelete& back) { EXPECT_EQ(back.getResult(), 0); });
    // Read after the stored object is deleted: name, number and volume index must still be those
    // of the object in "user", whose index is 2.
    EXPECT_EQ(copy->identity().GetNameKey(), "A");
    EXPECT_EQ(copy->identity().GetObjectNumber(), numbers["user/A"]);
    EXPECT_EQ(copy->identity().GetVolumeIndex(), 2u);

    // An empty name is no wildcard here: it gives 30522 like an unknown one, whereas a database
    // query with an empty name lists a volume's objects.
    for (const char* name : {"", "A-nowhere"})
        database.Request<ODF_Signal_ObjectQuery>(new ODF_Signal_ObjectQuery("", name, nullptr), [&](ODF_Signal_ObjectQuery& back) {
            EXPECT_EQ(back.getResult(), 30522) << name;
            EXPECT_FALSE(back.hasObject());
        });
    // With the user object gone, the name is found in default again.
    database.Request<ODF_Signal_ObjectQuery>(new ODF_Signal_ObjectQuery("", "A", nullptr), [&](ODF_Signal_ObjectQuery& back) {
        EXPECT_EQ(back.getResultIdentity().GetDbVolume(), "default");
    });
}

// Every definition draws its object number first, failed ones too; the number is handed back once the
// volume was found and the requester may write into it.
TEST(ODF_DeviceTest, ADefinitionGoesThroughItsChecksInOrderAndReportsEveryProblem)
{
    FactoryBlock database(false);
    // The 17 characters are the whole member with its comma and the blank after it, so the rest
    // stays valid JSON and only the length is missing. If the plate's text no longer held exactly
    // this string, replace would throw.
    const std::string withoutLength = PlateText().replace(PlateText().find("\"length\": 127.6, "), 17, "");
    // An unknown member is no error: the definition succeeds with 0 and merely reports 30518.
    const std::string unknownMember = "{\"colour\": 1, " + PlateText().substr(1);
    // Rows with two possible problems show the order of the checks: the name of 81 characters with
    // the type "rack" gives 30505 for the name, not 30500 for the type. A name of 80 characters is
    // still accepted. The second "Empty" gives 30520, because the first row, without a volume,
    // already stored that name in "user".
    const struct
    {
        const char* volume;
        std::string nameKey;
        const char* type;
        std::string text;
        int32_t requester;
        int32_t reply;
        bool numbered;
        const char* firstReport;
    } cases[] = {
        {"", "Empty", "sbsplate", PlateText(), 0, 0, true, ""},
        {"user", std::string(81, 'x'), "rack", PlateText(), 0, 30505, true, ""},
        {"user", std::string(80, 'x'), "sbsplate", PlateText(), 0, 0, true, ""},
        {"user", "a;b", "sbsplate", PlateText(), 0, 30505, true, ""},
        {"user", "a|b", "sbsplate", PlateText(), 0, 30505, true, ""},
        {"user", "a'b", "sbsplate", PlateText(), 0, 30505, true, ""},
        {"user", "a\"b", "sbsplate", PlateText(), 0, 30505, true, ""},
        {"user", "Rack", "rack", PlateText(), 0, 30500, true, ""},
        {"nowhere", "N", "sbsplate", PlateText(), 0, 30521, false, ""},
        {"default", "External", "sbsplate", PlateText(), 7, 30523, false, ""},
        {"user", "External", "sbsplate", PlateText(), 7, 0, true, ""},
        {"user", "Broken", "sbsplate", "{\"plate\": ", 0, 30504, true, "30504, "},
        {"user", "NoLength", "sbsplate", withoutLength, 0, 30510, true, "30510, "},
        {"user", "Colour", "sbsplate", unknownMember, 0, 0, true, "30518, "},
        {"user", "Empty", "sbsplate", PlateText(), 0, 30520, true, ""},
        {"default", "Internal", "sbsplate", PlateText(), 0, 0, true, ""},
    };
    int32_t first = 0;
    for (size_t index = 0; index < std::size(cases); ++index)
    {
        const auto& each = cases[index];
        SCOPED_TRACE(each.nameKey);
        // Starts at -1, so that a number that was never written cannot pass for the expected 0.
        int32_t number = -1;
        std::vector<std::string> report;
        EXPECT_EQ(database.Define(each.volume, each.nameKey, each.type, each.text, false, &number, each.requester, &report),
                  each.reply);
        if (index == 0)
            first = number;
        // Numbers run on by one for each row, so the index predicts them. The rows 8 and 9
        // ("nowhere" and the refused "default") hand back 0 but still use up theirs: row 10 must
        // get first + 10.
        EXPECT_EQ(number, each.numbered ? first + static_cast<int32_t>(index) : 0);
        EXPECT_EQ(report.empty() ? "" : report.front().substr(0, 7), each.firstReport);
    }
    // The empty volume was "user".
    database.Request<ODF_Signal_ObjectQuery>(new ODF_Signal_ObjectQuery("user", "Empty", nullptr),
                                             [](ODF_Signal_ObjectQuery& back) { EXPECT_EQ(back.getResult(), 0); });
}

// A subscriber hears of a change of its query's first hit only: a hiding definition in "user", a
// replacement with a new number, the deletion that uncovers "default" again, but not a refused
// redefinition or a definition of another name.
TEST(ODF_DeviceTest, SubscribersAreToldWhenTheFirstHitOfTheirQueryChanges)
{
    FactoryBlock database(false);
    Subscriber subscriber(database.block);
    // Two subscriptions for the same name: this one follows the search through the volumes, the
    // next one looks only into "default" and gets its updates "via consumer".
    const int32_t anyVolume = subscriber.Subscribe(ODF_ObjectIdentity("", "P"), false, true, true);
    const int32_t inDefault = subscriber.Subscribe(ODF_ObjectIdentity("default", "P"), true);
    EXPECT_NE(anyVolume, inDefault);
    // Subscribing again to the same query gives the same key, and the list of updates below shows
    // that it does not double them.
    EXPECT_EQ(subscriber.Subscribe(ODF_ObjectIdentity("", "P"), false), anyVolume);

    int32_t numbers[4] = {};
    EXPECT_EQ(database.Define("default", "P", "sbsplate", PlateText(), false, &numbers[0]), 0);
    EXPECT_EQ(database.Define("user", "P", "sbsplate", PlateText(), false, &numbers[1]), 0);
    EXPECT_EQ(database.Define("user", "P"), 30520);
    EXPECT_EQ(database.Define("user", "P", "sbsplate", PlateText(), true, &numbers[2]), 0);
    EXPECT_EQ(database.Define("user", "Q", "sbsplate", PlateText(), false, &numbers[3]), 0);
    auto* deletion = new ODF_Signal_DBDelete(ODF_ObjectIdentity("user", "P"), 0, true);
    database.Request<ODF_Signal_DBDelete>(deletion, [](ODF_Signal_DBDelete& back) { EXPECT_EQ(back.getResult(), 0); });

    const std::string any = std::to_string(anyVolume);
    const std::string own = std::to_string(inDefault);
    // An update reads "key:name:number". Only the first definition concerns both subscriptions;
    // hiding, replacing and uncovering happen in "user", so just the first subscription hears of
    // them, and the last update carries the number of the "default" object again.
    const std::vector<std::string> expected = {
        any + ":P:" + std::to_string(numbers[0]), own + ":P:" + std::to_string(numbers[0]) + " via consumer",
        any + ":P:" + std::to_string(numbers[1]), any + ":P:" + std::to_string(numbers[2]),
        any + ":P:" + std::to_string(numbers[0])};
    // Updates arrive on their own time. Waiting for at least the expected count and then comparing
    // the whole list makes a surplus or misplaced update fail as well.
    EXPECT_TRUE(WaitUntil([&] { return subscriber.Updates().size() >= expected.size(); }));
    EXPECT_EQ(subscriber.Updates(), expected);

    // Unsubscribed, the deletion of the last P is not heard of; the unknown key is only traced.
    EXPECT_EQ(subscriber.Subscribe(ODF_ObjectIdentity("", "P"), false, false), anyVolume);
    // A query that was never subscribed has no key, so 0 comes back.
    EXPECT_EQ(subscriber.Subscribe(ODF_ObjectIdentity("", "never"), false, false), 0);
    auto* last = new ODF_Signal_DBDelete(ODF_ObjectIdentity("default", "P"), 0, true);
    database.Request<ODF_Signal_DBDelete>(last, [](ODF_Signal_DBDelete& back) { EXPECT_EQ(back.getResult(), 0); });
    EXPECT_TRUE(WaitUntil([&] { return subscriber.Updates().size() == expected.size() + 1; }));
    // Only the subscription to "default" is left to hear this. A query without a hit is reported
    // with "-" for the name and 0 for the number.
    EXPECT_EQ(withoutNumbers(subscriber.Updates().back()), ":-:0 via consumer");
}

TEST(ODF_DeviceTest, TheSubscriptionListingShowsEachKeyWithItsLastResult)
{
    FactoryBlock database(false);
    Subscriber subscriber(database.block);
    // Subscribed before the object exists, so the result listed below can only come from the later
    // definition.
    const int32_t first = subscriber.Subscribe(ODF_ObjectIdentity("user", "S"), true);
    int32_t number = 0;
    EXPECT_EQ(database.Define("user", "S", "sbsplate", PlateText(), false, &number), 0);
    const int32_t second = subscriber.Subscribe(ODF_ObjectIdentity("", "T"), false);
    ForcedLines forced;
    // Keeps the listing's own lines, because other traces may be among the forced ones; rfind with
    // position 0 tests for a prefix.
    const auto listed = [&] {
        std::vector<std::string> kept;
        for (const std::string& line : forced.Get())
            if (line.rfind("ODF_Device::", 0) == 0 || line.rfind(" subscription", 0) == 0)
                kept.push_back(line);
        return kept;
    };
    // Called from another process of the block, the listing goes to the factory's thread.
    RunInBlock(database.block, [] { TraceServerCommands::Execute("call ODF_Subscriptions()"); });
    // Three lines are the header and one for each of the two subscriptions.
    EXPECT_TRUE(WaitUntil([&] { return listed().size() >= 3; }));
    char address[16];
    // Ten characters and the terminating zero fit the buffer. Only the subscription made with true
    // shows this handle; the other one is listed with address 0.
    std::snprintf(address, sizeof(address), "0x%08x", subscriber.getHandle());
    const std::string pid = std::to_string(subscriber.pid);
    // The newer subscription is listed first. T was never defined, so its result is an empty
    // identity, while S shows the volume index 2 and the number its definition drew.
    EXPECT_EQ(listed(),
              (std::vector<std::string>{
                  "ODF_Device::printSubscriptions():",
                  " subscription ID=" + std::to_string(second) + ", client PID=" + pid +
                      " (addr=0x00000000), aux subscriberID=0, query=" + ODF_ObjectIdentity("", "T").ToJSONText() +
                      ", result=" + ODF_ObjectIdentity().ToJSONText(),
                  " subscription ID=" + std::to_string(first) + ", client PID=" + pid + " (addr=" + address +
                      "), aux subscriberID=0, query=" + ODF_ObjectIdentity("user", "S").ToJSONText() +
                      ", result=" + ODF_ObjectIdentity("user", "S", "sbsplate", 2, static_cast<uint32_t>(number)).ToJSONText(),
              }));
}
}  // namespace

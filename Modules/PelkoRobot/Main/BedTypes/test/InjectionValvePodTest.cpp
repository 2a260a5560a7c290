/*
 * Checks how an injection valve pod is read from JSON, written back, copied and queried. Most
 * tests build a definition text with PodText, pass it to Read and then look at two things: the
 * members of the pod and the reports collected in the returned reader. Wrong values show up as
 * coded errors and unknown keys as warnings, so a test has to ask the reader, not only the pod.
 * The later tests leave the reading out and call the accessors, the clamping, the names and the
 * type record directly.
 */
#include "CAVariant.h"
#include "ODFObject_InjectionValvePod.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"
#include "SignalRegistry.h"
#include "SignalType.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// The members load, inject, block, depress and auxpos are indices into the angles of the pod.
// PodText gives two angles, so 0 and 1 are valid; block, and depress in an analytical group, may
// also be -1.
const std::string analytical =
    R"({"type":1,"block":-1,"load":0,"inject":1,"depress":-1,"depresstimeconst":0.5,"auxpos":[0,1],"flowmax":10000})";
const std::string preparative = R"({"type":2,"block":0,"load":1,"inject":0,"depress":1,"depresstimeconst":5,"flowmax":5})";
const std::string typeZero =
    R"({"drivetype":0,"currentinit":10000,"current":10000,"speedinit":325,"speedstart":425,"speedfull":1350,"speedstep":330,"speedsteptimediv":-5})";
const std::string drive =
    R"({"drivetype":3,"currentinit":500,"current":400,"speedinit":100,"speedstart":200,"speedfull":900,"speedstep":50,"speedsteptimediv":-3})";

// A pod of two angles with the given groups and drive parameters.
std::string PodText(const std::string& groups, const std::string& drives = "")
{
    // An empty drives text leaves the member out altogether, while a single blank writes an empty
    // list, which the reading reports as too short.
    return R"({"q4minjvalvepod":{"indexangle":-12.5,"angles":[30,-150],"groups":[)" + groups + "]" +
           (drives.empty() ? "" : R"(,"driveparams":[)" + drives + "]") + "}}";
}

std::unique_ptr<ODF_JsonReader> Read(ODFObject_InjectionValvePod& pod, const std::string& text)
{
    // The reader is returned because it holds the errors and warnings of the reading. A text that
    // does not parse fails the test, but the function still goes on to fill the pod.
    auto reader = std::make_unique<ODF_JsonReader>();
    reader->AddPiece(text);
    EXPECT_TRUE(reader->Parse()) << text;
    pod.PopulateFromJson(ODF_JsonNode(*reader));
    return reader;
}
}  // namespace

TEST(InjectionValvePodTest, APodReadsItsAnglesGroupsAndDriveParameters)
{
    ODFObject_InjectionValvePod pod("pod", "", 1);
    const auto reader = Read(pod, PodText(analytical + "," + preparative, drive));
    // The text after << is evaluated only when the check fails, so errors()[0] is not touched
    // while the list is empty.
    EXPECT_FALSE(reader->HasErrors()) << reader->errors()[0].text;
    EXPECT_FALSE(reader->HasWarnings()) << reader->warnings()[0].text;
    EXPECT_EQ(pod.indexangle, -12.5);
    EXPECT_EQ(pod.angles, (std::vector<double>{30, -150}));
    ASSERT_EQ(pod.groups.size(), 2u);
    // The braces follow the order type, block, load, inject, depress, depresstimeconst, auxpos,
    // flowmax.
    EXPECT_EQ(pod.groups[0], (PodPositionGroup{1, -1, 0, 1, -1, 0.5, {0, 1}, 10000}));
    EXPECT_EQ(pod.groups[1], (PodPositionGroup{2, 0, 1, 0, 1, 5.0, {}, 5}));
    ASSERT_EQ(pod.driveparams.size(), 1u);
    // The drive type is the key and not part of the record, whose seven values run from
    // currentinit to speedsteptimediv.
    EXPECT_EQ(pod.driveparams.at(3), (PodDriveParams{500, 400, 100, 200, 900, 50, -3}));
}

TEST(InjectionValvePodTest, BadValuesAreReportedWithTheirTexts)
{
    struct Case
    {
        const char* name;
        std::string text;
        int32_t code;
        const char* message;
    };
    // Each of the seventeen zeros is a valid index, so only the limit of 16 entries can raise the
    // report.
    const std::string tooManyAux = R"({"type":1,"block":-1,"load":0,"inject":1,"depress":-1,"depresstimeconst":0,"auxpos":[)" +
                                   [] {
                                       std::string list;
                                       for (int i = 0; i < 17; ++i)
                                           list += i == 0 ? "0" : ",0";
                                       return list;
                                   }() +
                                   R"(],"flowmax":1})";
    // The codes stand for a missing member that the group type needs (30510), too few (30513) or
    // too many elements (30514), a value outside its range (30516) and a repeated drive type
    // (30519). Several rows lie just past a limit, such as index 2 with two angles or a flow of
    // 300001. The lower limit of speedfull is the speedstart of the same entry: 400 fits the fixed
    // limits 36 and 3600 but is refused when speedstart is 450.
    const Case cases[] = {
        {"inject beyond the angles", PodText(R"({"type":1,"block":-1,"load":0,"inject":2,"depress":-1,"depresstimeconst":0,"flowmax":1})"),
         30516, nullptr},
        {"no group", PodText(""), 30513, "array dimension to small (< 1 elements)"},
        {"three groups", PodText(analytical + "," + analytical + "," + analytical), 30514,
         "array dimension to large (> 2 elements)"},
        {"17 auxiliary positions", PodText(tooManyAux), 30514, "array dimension to large (> 16 elements)"},
        {"preparative without depressurising", PodText(R"({"type":2,"block":-1,"load":0,"inject":1,"depresstimeconst":1,"flowmax":1})"),
         30510, nullptr},
        {"preparative without its time constant", PodText(R"({"type":2,"block":-1,"load":0,"inject":1,"depress":0,"flowmax":1})"),
         30510, nullptr},
        {"block index equal to the number of angles",
         PodText(R"({"type":1,"block":2,"load":0,"inject":1,"flowmax":1})"), 30516, nullptr},
        {"21 angles",
         R"({"q4minjvalvepod":{"indexangle":0,"angles":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20],"groups":[)" +
             analytical + "]}}",
         30514, "array dimension to large (> 20 elements)"},
        {"angle beyond 180 degrees",
         R"({"q4minjvalvepod":{"indexangle":0,"angles":[0,180.5],"groups":[)" + analytical + "]}}", 30516, nullptr},
        {"depressurising time constant above 10",
         PodText(R"({"type":2,"block":-1,"load":0,"inject":1,"depress":0,"depresstimeconst":10.5,"flowmax":1})"), 30516, nullptr},
        {"flow above 300000", PodText(R"({"type":1,"block":-1,"load":0,"inject":1,"flowmax":300001})"), 30516, nullptr},
        {"group type 3", PodText(R"({"type":3,"block":-1,"load":0,"inject":1,"depress":-1,"depresstimeconst":0,"flowmax":1})"),
         30516, nullptr},
        {"drive type twice", PodText(analytical, drive + "," + drive), 30519, "type not unique"},
        {"drive type 0 twice", PodText(analytical, typeZero + "," + typeZero), 30519, "type not unique"},
        {"full speed 400 below start speed 450",
         PodText(analytical, R"({"drivetype":0,"currentinit":500,"current":400,"speedinit":100,"speedstart":450,"speedfull":400,"speedstep":50})"),
         30516, nullptr},
        {"full speed below start speed",
         PodText(analytical, R"({"drivetype":1,"currentinit":500,"current":400,"speedinit":100,"speedstart":200,"speedfull":199,"speedstep":50})"),
         30516, nullptr},
        {"current above its limit",
         PodText(analytical, R"({"drivetype":1,"currentinit":500,"current":10001,"speedinit":100,"speedstart":200,"speedfull":900,"speedstep":50})"),
         30516, nullptr},
        {"no drive parameters in the list", PodText(analytical, " "), 30513, nullptr},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        ODFObject_InjectionValvePod pod("pod", "", 1);
        const auto reader = Read(pod, each.text);
        // This ends the whole test on failure, because errors()[0] below needs an entry. Only the
        // first report is compared; a text may raise more.
        ASSERT_TRUE(reader->HasErrors());
        EXPECT_EQ(reader->errors()[0].code, each.code) << reader->errors()[0].text;
        if (each.message != nullptr)
        {
            EXPECT_NE(reader->errors()[0].text.find(each.message), std::string::npos) << reader->errors()[0].text;
        }
    }
}

// Definitions that read without a fault: ranges whose lower end is not below the upper one check
// nothing, an analytical group may leave out its depressurising, and any drive type is a key.
TEST(InjectionValvePodTest, EdgesOfTheRangesReadWithoutFault)
{
    // With one angle the range of load runs from 0 to 0, so load 3, inject 7 and auxpos 9 pass. In
    // the same way a speedstart of 3600 meets the upper limit of speedfull, and a speedfull of 100
    // passes. The last row fills the lists to their limits, with block 19 as the last index of
    // twenty angles.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"single angle leaves load, inject and auxpos unchecked",
         R"({"q4minjvalvepod":{"indexangle":180,"angles":[-180],"groups":[{"type":1,"block":0,"load":3,"inject":7,"auxpos":[9],"flowmax":0}]}})"},
        {"analytical group without depressurising", PodText(R"({"type":1,"block":-1,"load":0,"inject":1,"flowmax":300000})")},
        {"full speed unchecked at start speed 3600",
         PodText(analytical, R"({"drivetype":-7,"currentinit":15000,"current":10000,"speedinit":1800,"speedstart":3600,"speedfull":100,"speedstep":3600})")},
        {"twenty angles, two groups, sixteen auxiliary positions, ten drive types",
         R"({"q4minjvalvepod":{"indexangle":0,"angles":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19],"groups":[)" +
             std::string(R"({"type":1,"block":19,"load":0,"inject":1,"auxpos":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"flowmax":1},)") +
             preparative + R"(],"driveparams":[)" + [] {
                 std::string list;
                 // The keys 0 to 9 all differ, and the currents of 100 and speeds of 36 sit
                 // exactly on their lower limits.
                 for (int type = 0; type < 10; ++type)
                     list += (type == 0 ? "" : ",") +
                             std::string(R"({"drivetype":)") + std::to_string(type) +
                             R"(,"currentinit":100,"current":100,"speedinit":36,"speedstart":36,"speedfull":36,"speedstep":36,"speedsteptimediv":0})";
                 return list;
             }() + "]}}"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        ODFObject_InjectionValvePod pod("pod", "", 1);
        const auto reader = Read(pod, each.text);
        EXPECT_FALSE(reader->HasErrors()) << reader->errors()[0].text;
        EXPECT_FALSE(reader->HasWarnings()) << reader->warnings()[0].text;
    }
}

TEST(InjectionValvePodTest, AnUnknownKeyIsReported)
{
    ODFObject_InjectionValvePod pod("pod", "", 1);
    const auto reader = Read(pod, PodText(R"({"type":1,"block":-1,"load":0,"inject":1,"flowmax":1,"speed":3})"));
    // The report of an unknown key is found among the warnings, not among the errors.
    ASSERT_TRUE(reader->HasWarnings());
    EXPECT_EQ(reader->warnings()[0].code, 30518) << reader->warnings()[0].text;
}

TEST(InjectionValvePodTest, TheFirstOfTwoEntriesOfOneDriveTypeStays)
{
    ODFObject_InjectionValvePod pod("pod", "", 1);
    const std::string second = R"({"drivetype":3,"currentinit":600,"current":400,"speedinit":100,"speedstart":200,"speedfull":900,"speedstep":50})";
    // Both entries are valid on their own, so the one error is the repeated key. The value of
    // currentinit tells them apart: 500 in the first, 600 in the second.
    const auto reader = Read(pod, PodText(analytical, drive + "," + second));
    ASSERT_EQ(reader->errors().size(), 1u);
    EXPECT_EQ(pod.driveparams.at(3).currentinit, 500);
}

TEST(InjectionValvePodTest, WrittenAndReadBackThePodIsTheSame)
{
    ODFObject_InjectionValvePod pod("pod", "", 1);
    // Drive type 3 is given before 1, so the ascending order found later comes from the pod and
    // not from the text.
    const auto first = Read(pod, PodText(analytical + "," + preparative,
                                         drive + R"(,{"drivetype":1,"currentinit":100,"current":100,"speedinit":36,"speedstart":36,"speedfull":36,"speedstep":36})"));
    ASSERT_FALSE(first->HasErrors()) << first->errors()[0].text;

    CAVariant written;
    pod.ContributeToVariant(written);
    // Every member is written, also the depressurising of the preparative group; the drive types
    // ascend.
    const CAVariant& body = written.Find("Q4MINJVALVEPOD");
    for (const char* member : {"INDEXANGLE", "ANGLES", "GROUPS", "driveparams"})
        EXPECT_TRUE(body.HasMember(member)) << member;
    EXPECT_TRUE(body.Find("GROUPS").At(1).HasMember("depress"));
    EXPECT_EQ(body.Find("driveparams").At(0).Find("DRIVETYPE").GetInt(), 1);

    ODF_JsonReader reader;
    // The written tree goes straight in as the root, with no text and no Parse in between. It is
    // set before the node is built on the reader.
    reader.SetRoot(written);
    ODFObject_InjectionValvePod copy("copy", "", 2);
    const ODF_JsonNode root(reader);
    copy.PopulateFromJson(root);
    EXPECT_FALSE(reader.HasErrors()) << reader.errors()[0].text;
    EXPECT_EQ(copy.indexangle, pod.indexangle);
    EXPECT_EQ(copy.angles, pod.angles);
    EXPECT_EQ(copy.groups, pod.groups);
    EXPECT_EQ(copy.driveparams, pod.driveparams);
    // Clone hands over a raw pointer, which the unique_ptr owns from here. The cast to a reference
    // throws if the clone is of another type, and that fails the test.
    std::unique_ptr<ODFObject_TypeBase> clone(pod.Clone());
    EXPECT_EQ(dynamic_cast<ODFObject_InjectionValvePod&>(*clone).groups, pod.groups);
}

TEST(InjectionValvePodTest, AccessorsAnswerOutOfRangeIndicesSafely)
{
    ODFObject_InjectionValvePod pod("pod", "", 1);
    // The members are set by hand, so the range checks of the reading do not apply: the auxiliary
    // positions 4 and 5 exceed the two angles and are still returned.
    pod.angles = {10.0, 20.0};
    pod.groups = {PodPositionGroup{1, -1, 0, 1, -1, 0.0, {4, 5}, 1.0}};
    // No angle of the pod is -7, so finding it afterwards shows that a refused index leaves the
    // output untouched.
    double out = -7.0;
    for (int32_t index : {-1, 2})
    {
        EXPECT_FALSE(pod.angle(index, out)) << index;
        EXPECT_EQ(out, -7.0);
    }
    EXPECT_TRUE(pod.angle(1, out));
    EXPECT_EQ(out, 20.0);

    EXPECT_EQ(pod.group(0).type, 1);
    // Out of range a default group comes back, where angle answers false and auxPosition answers
    // -1.
    for (int32_t index : {-1, 1})
        EXPECT_EQ(pod.group(index), PodPositionGroup()) << index;
    const struct
    {
        int32_t index;
        int32_t position;
    } aux[] = {{0, 4}, {1, 5}, {2, -1}, {-1, -1}};
    for (const auto& each : aux)
        EXPECT_EQ(pod.group(0).auxPosition(each.index), each.position) << each.index;
}

TEST(InjectionValvePodTest, DriveParametersAreClampedFieldByField)
{
    const PodDriveParams& lo = ODFObject_InjectionValvePod::driveParamsMinimum;
    const PodDriveParams& hi = ODFObject_InjectionValvePod::driveParamsMaximum;
    EXPECT_EQ(lo, (PodDriveParams{100, 100, 36, 36, 36, 36, -5}));
    EXPECT_EQ(hi, (PodDriveParams{15000, 10000, 1800, 3600, 3600, 3600, 0}));
    // Clamping moves a value to the nearer limit where the reading would report it: a
    // speedsteptimediv of -9 becomes -5, and 3 becomes 0. The first two fields have different
    // upper limits, so 20000 ends as 15000 for currentinit and as 10000 for current.
    const struct
    {
        PodDriveParams record;
        PodDriveParams clamped;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, -9}, lo},
        {{20000, 20000, 2000, 4000, 4000, 4000, 3}, hi},
        {{500, 400, 100, 200, 900, 50, -3}, {500, 400, 100, 200, 900, 50, -3}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(ODFObject_InjectionValvePod::clampDriveParams(each.record, lo, hi), each.clamped);
}

TEST(InjectionValvePodTest, GroupSelectorsHaveTheirNames)
{
    // Selectors 1 and 2 are the group types, -3 to -1 are further named ones. The values 0, 3 and
    // -4 lie right beside these two runs and get the fallback name.
    const struct
    {
        int32_t selector;
        const char* name;
    } cases[] = {{1, "ANALYTICAL"}, {2, "PREPARATIVE"}, {-3, "DEFAULT"}, {-2, "SET"},
                 {-1, "CURRENT"},   {0, "UNKNOWN"},     {3, "UNKNOWN"},  {-4, "UNKNOWN"}};
    for (const auto& each : cases)
        EXPECT_STREQ(ODFObject_InjectionValvePod::podGroupName(each.selector), each.name) << each.selector;
}

TEST(InjectionValvePodTest, TheTypeIsKnownUnderItsNames)
{
    EXPECT_EQ(ODFObject_InjectionValvePod::typeDescriptor.typeName(), "q4minjvalvepod");
    EXPECT_EQ(ODFObject_InjectionValvePod::typeDescriptor.jsonKey(), "q4minjvalvepod");
    // The factory returns a raw pointer to a new object, so a unique_ptr takes it at once. The
    // pointer cast below yields null for another type instead of throwing.
    std::unique_ptr<ODFObject_TypeBase> made(ODFObject_InjectionValvePod::typeDescriptor.factory()("p", "", 3));
    EXPECT_NE(dynamic_cast<ODFObject_InjectionValvePod*>(made.get()), nullptr);
    const SignalType* type =
        SignalRegistry::instance().find(ODFObject_InjectionValvePod::classId(), SignalRegistry::LIST_ALL);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getName(), std::string("ODFObject_InjectionValvePod"));
    EXPECT_EQ(type->getKind(), SignalType::KIND_OTHER);
}

#pragma once

#include "CADataFile.h"
#include "CAVariant.h"
#include "DataFileHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// A registry-like data file, built by hand line by line from the file format (tags, attribute order,
// escapes, variant texts, tabs and line feeds), and the calls that the writer needs to give the same
// bytes.
namespace DataFileFixture
{
inline std::string Text()
{
    return "<DF_VER_INFO DFVer=\"1.1\"/>\n"
           "<DFHeader DFVer=\"3\" DFCom=\"first &amp; &quot;best&quot; &lt;ever&gt;\" DFKey=\"k1\">\n"
           "\t<DFHistory DFHTime=\"1700000000\" DFHUser=\"anna\" DFHText=\"made\"/>\n"
           "\t<DFHistory DFHTime=\"4294967295\" DFHUser=\"bo\" DFHText=\"&amp;lt; stays\"/>\n"
           "</DFHeader>\n"
           "<Registry>\n"
           "\t<Group name=\"Motor\">\n"
           "\t\t<Entry key=\"speed\" p=\"{i|-42}\"/>\n"
           "\t\t<Entry key=\"mask\" p=\"{u|4000000000}\"/>\n"
           "\t\t<Entry key=\"gain\" p=\"{f|0.1}\"/>\n"
           "\t\t<Entry key=\"big\" p=\"{f|1234567}\"/>\n"
           "\t\t<Entry key=\"label\" p=\"{s6|a&lt;b&amp;&quot;c}\"/>\n"
           "\t\t<Entry key=\"list\" p=\"{v2|{i|1}{s2|ab}}\"/>\n"
           "\t\t<Entry key=\"rec\" p=\"{o15|{&quot;a&quot;:&quot;x&quot;,&quot;b&quot;:1}}\"/>\n"
           "\t\t<Entry key=\"none\" p=\"{n}\"/>\n"
           "\t\t<Entry key=\"unset\" p=\"{e}\"/>\n"
           "\t\t<Entry key=\"nested\" p=\"{v1|{v0|}}\"/>\n"
           "\t</Group>\n"
           "\t<Group name=\"Empty\"/>\n"
           "\t<Values i=\"-7\" u=\"7\" d=\"2.5\" t=\"x y\"/>\n"
           "</Registry>\n";
}

inline DataFileHeader Header()
{
    DataFileHeader header;
    header.version = 3;
    header.comment = "first & \"best\" <ever>";
    header.key = "k1";
    header.history.emplace_back(1700000000u, "anna", "made");
    header.history.emplace_back(4294967295u, "bo", "&lt; stays");
    return header;
}

struct Entry
{
    std::string key;
    CAVariant value;
};

// The entries of group Motor in file order.
inline std::vector<Entry> Entries()
{
    CAVariant list(VARIANT_VECTOR);
    list.PushBack(CAVariant(1));
    list.PushBack(CAVariant("ab"));
    CAVariant record(VARIANT_OBJECT);
    record["b"] = 1.0;
    record["a"] = "x";
    CAVariant nested(VARIANT_VECTOR);
    nested.PushBack(CAVariant(VARIANT_VECTOR));
    return {
        {"speed", CAVariant(-42)},
        {"mask", CAVariant(4000000000u)},
        {"gain", CAVariant(0.1)},
        {"big", CAVariant(1234567.0)},
        {"label", CAVariant("a<b&\"c")},
        {"list", list},
        {"rec", record},
        {"none", CAVariant(VARIANT_NULL)},
        {"unset", CAVariant()},
        {"nested", nested},
    };
}

// Writes the fixture's items into a file open for writing.
inline void Write(CADataFile& file)
{
    file.writeHeader(Header());
    file.beginElement("Registry");
    file.beginElement("Group");
    file.putAttribute("name", "Motor");
    for (const Entry& entry : Entries())
    {
        file.beginElement("Entry");
        file.putAttribute("key", entry.key);
        file.putVariantAttribute("p", entry.value);
        file.endElement("Entry");
    }
    file.endElement("Group");
    file.beginElement("Group");
    file.putAttribute("name", "Empty");
    file.endElement("Group");
    file.beginElement("Values");
    file.putIntAttribute("i", -7);
    file.putUIntAttribute("u", 7);
    file.putDoubleAttribute("d", 2.5);
    file.putAttribute("t", "x y");
    file.endElement("Values");
    file.endElement("Registry");
}
// Reads the fixture's items from a file open for reading and compares them with what was written.
inline void ExpectItems(CADataFile& file)
{
    DataFileHeader header;
    ASSERT_TRUE(file.readHeader(header));
    const DataFileHeader expected = Header();
    EXPECT_EQ(header.version, expected.version);
    EXPECT_EQ(header.comment, expected.comment);
    EXPECT_EQ(header.key, expected.key);
    ASSERT_EQ(header.history.size(), expected.history.size());
    for (size_t index = 0; index < expected.history.size(); ++index)
    {
        EXPECT_EQ(header.history[index].time, expected.history[index].time);
        EXPECT_EQ(header.history[index].user, expected.history[index].user);
        EXPECT_EQ(header.history[index].text, expected.history[index].text);
    }

    std::string attributes;
    ASSERT_TRUE(file.findElement("Registry", attributes));
    EXPECT_EQ(attributes, "");
    ASSERT_TRUE(file.findElement("Group", attributes));
    std::string name;
    EXPECT_TRUE(file.getAttribute(attributes, "name", name, ""));
    EXPECT_EQ(name, "Motor");
    std::vector<std::pair<std::string, CAVariant>> entries;
    while (file.findElement("Entry", attributes))
    {
        std::string key;
        CAVariant value;
        EXPECT_TRUE(file.getAttribute(attributes, "key", key, ""));
        EXPECT_TRUE(file.getVariantAttribute(attributes, "p", value, CAVariant("default"))) << key;
        entries.emplace_back(key, value);
        EXPECT_TRUE(file.leaveElement("Entry"));
    }
    // The end of the group ends the search without an error.
    EXPECT_EQ(file.getErrorFlags(), 0u);
    const auto expectedEntries = Entries();
    ASSERT_EQ(entries.size(), expectedEntries.size());
    for (size_t index = 0; index < entries.size(); ++index)
    {
        EXPECT_EQ(entries[index].first, expectedEntries[index].key);
        EXPECT_EQ(entries[index].second, expectedEntries[index].value) << entries[index].first;
        EXPECT_EQ(entries[index].second.GetKind(), expectedEntries[index].value.GetKind());
    }
    EXPECT_TRUE(file.leaveElement("Group"));

    ASSERT_TRUE(file.findElement("Group", attributes));
    EXPECT_TRUE(file.getAttribute(attributes, "name", name, ""));
    EXPECT_EQ(name, "Empty");
    EXPECT_FALSE(file.findElement("Entry", attributes));  // an empty element has no children
    EXPECT_TRUE(file.leaveElement("Group"));

    ASSERT_TRUE(file.findElement("Values", attributes));
    int32_t signedValue = 0;
    uint32_t unsignedValue = 0;
    double doubleValue = 0.0;
    std::string text;
    EXPECT_TRUE(file.getIntAttribute(attributes, "i", signedValue, 0));
    EXPECT_TRUE(file.getUIntAttribute(attributes, "u", unsignedValue, 0));
    EXPECT_TRUE(file.getDoubleAttribute(attributes, "d", doubleValue, 0.0));
    EXPECT_TRUE(file.getAttribute(attributes, "t", text, ""));
    EXPECT_EQ(signedValue, -7);
    EXPECT_EQ(unsignedValue, 7u);
    EXPECT_EQ(doubleValue, 2.5);
    EXPECT_EQ(text, "x y");
    EXPECT_TRUE(file.leaveElement("Values"));
    EXPECT_TRUE(file.leaveElement("Registry"));
    EXPECT_EQ(file.getErrorFlags(), 0u);
}
}  // namespace DataFileFixture

#pragma once

#include "ODFObject_TypeBase.h"
#include "ODF_BuiltInPlates.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The definition text of the built-in plate "*96Morvane*": 12 x 8 wells, rows counted from corner 3.
inline std::string Plate96Text()
{
    return ODF_BuiltInPlates().front().definition;
}

// The text with its one occurrence of from replaced by to.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Reads the text into the object through one root node; answers the reader with its reports.
inline std::unique_ptr<ODF_JsonReader> ReadDefinition(ODFObject_TypeBase& object, const std::string& text)
{
    auto reader = std::make_unique<ODF_JsonReader>();
    reader->AddPiece(text);
    EXPECT_TRUE(reader->Parse()) << text;
    object.PopulateFromJson(ODF_JsonNode(*reader));
    return reader;
}

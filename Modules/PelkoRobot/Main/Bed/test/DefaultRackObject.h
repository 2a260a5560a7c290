/*
 * Builds a rack object for tests from the default definition of the given name, parsing its JSON
 * text into an object made by the factory of the matching type. The caller owns the result; when
 * nothing fits, the test is marked failed and null comes back.
 */
#pragma once

#include "DefaultRackDefinitions.h"
#include "ODFObject_PelkoFunctionalRack.h"
#include "ODFObject_PelkoRack.h"
#include "ODFObject_PelkoWashPort.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The default object of that name, its text changed from one part to another first.
inline std::unique_ptr<ODFObject_PelkoRackBase> DefaultRack(const std::string& name, const std::string& from = {},
                                                             const std::string& to = {})
{
    for (const DefaultRackDefinition& definition : DefaultRackDefinitions())
    {
        if (definition.name != name)
            continue;
        // Works on a copy, so the changed text does not leak into later calls.
        std::string text = definition.text;
        if (!from.empty())
        {
            // Only the first occurrence is replaced, and the part has to occur in the text.
            const size_t at = text.find(from);
            EXPECT_NE(std::string::npos, at) << from;
            text.replace(at, from.size(), to);
        }
        // The definition's type name picks the factory among these three rack types.
        for (const ODF_TypeDescriptor* type : {&ODFObject_PelkoRack::typeDescriptor, &ODFObject_PelkoWashPort::typeDescriptor,
                                               &ODFObject_PelkoFunctionalRack::typeDescriptor})
            if (type->typeName() == definition.typeName)
            {
                std::unique_ptr<ODFObject_PelkoRackBase> rack(
                    dynamic_cast<ODFObject_PelkoRackBase*>(type->factory()(name, "", 1)));
                ODF_JsonReader reader;
                reader.AddPiece(text);
                EXPECT_TRUE(reader.Parse());
                rack->PopulateFromJson(ODF_JsonNode(reader));
                return rack;
            }
    }
    // Also reached when the name exists but its type is none of the three.
    ADD_FAILURE() << "no default rack " << name;
    return nullptr;
}

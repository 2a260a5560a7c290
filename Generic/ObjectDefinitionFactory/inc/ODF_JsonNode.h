#pragma once

#include "CAVariant.h"
#include "ODF_Vector2D.h"

#include <cstdint>
#include <string>
#include <vector>

class ODF_JsonKey;
class ODF_JsonReader;

// A short-lived view on one value of a reader's root: walks members and elements, reads typed values
// with range checks and reports every mistyped or out-of-range value, with its place, to the reader.
// A member or element that does not exist gives an absent node; every read of an absent node leaves its
// target unchanged and reports nothing. Reads never stop: a failed read reports and answers false, so
// one pass over a definition collects all its problems. A node must not outlive its reader and belongs
// to the reader's thread.
class ODF_JsonNode
{
public:
    static constexpr int32_t ERROR_OBJECT_EXPECTED = 30511;
    static constexpr int32_t ERROR_ARRAY_EXPECTED = 30512;
    static constexpr int32_t ERROR_ARRAY_TOO_SMALL = 30513;
    static constexpr int32_t ERROR_ARRAY_TOO_LARGE = 30514;
    static constexpr int32_t ERROR_INVALID_TYPE = 30515;
    static constexpr int32_t ERROR_OUT_OF_RANGE = 30516;

    // The node of the reader's root.
    explicit ODF_JsonNode(ODF_JsonReader& reader);

    // The member of that name, matched whatever its case.
    ODF_JsonNode Member(const ODF_JsonKey& key) const;
    ODF_JsonNode Element(uint32_t index) const;
    bool IsPresent() const;
    // The viewed value (the shared empty value when absent).
    const CAVariant& value() const { return *mValue; }
    // The number of elements of an array, 0 for anything else.
    uint32_t Size() const;
    // True for an array of min to max elements. An absent node answers false without a report; a
    // present one that is no array, or has another size, reports it.
    bool CheckArraySize(uint32_t min, uint32_t max) const;

    // Typed reads: true when a value of the type was read and lies within [min, max]. A min not below
    // max means no range check. A value out of range is still stored, and reported.
    bool ReadInt(int32_t& out, int32_t min, int32_t max) const;
    bool ReadUInt(uint32_t& out, uint32_t min, uint32_t max) const;
    bool ReadDouble(double& out, double min, double max) const;
    bool ReadString(std::string& out) const;
    // Elements 0 and 1 as doubles into x and y, each within its own bounds.
    bool ReadVector2D(ODF_Vector2D& out, const ODF_Vector2D& min, const ODF_Vector2D& max) const;
    bool ReadVector2D(ODF_Vector2D& out, double min, double max) const;

    // Reports with the node's place.
    void ReportObjectExpected() const;
    void ReportArrayExpected() const;
    void ReportArrayTooSmall(uint32_t count) const;
    void ReportArrayTooLarge(uint32_t count) const;
    void ReportInvalidType(const std::string& typeName) const;
    void ReportOutOfRange(double min, double max) const;
    void Error(int32_t code, const std::string& text) const;
    void Warning(int32_t code, const std::string& text) const;

    // The place of the node, from the outermost member inwards, with its value.
    std::string PathText() const;

private:
    struct PathStep
    {
        bool isMember;
        std::string key;
        uint32_t index;
    };

    ODF_JsonNode(const ODF_JsonNode& parent, const CAVariant* value, PathStep step);
    // True for a number (reports the type name otherwise); false without a report when absent.
    bool IsNumber(const char* typeName) const;
    // A number that converts to the integer kind without loss.
    bool IsWholeNumber(VariantKind kind, const char* typeName) const;

    ODF_JsonReader* mReader;
    const CAVariant* mValue;
    std::vector<PathStep> mPath;
};

#pragma once

#include "CAVariant.h"
#include "ODF_Vector2D.h"
#include "ODF_Vector2I.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ODF_JsonKey;
class ODF_JsonReader;

// A short-lived view on one value of a reader's root: walks members and elements, reads typed values
// with range checks and reports, with its place, every missing, misplaced, mistyped and out-of-range
// value to the reader. A member or element that does not exist gives an absent node, whose typed reads
// leave their target unchanged and report nothing. Reads never stop: a failed read reports and answers
// false, so one pass over a definition collects all its problems.
//
// A node on an object remembers which members were looked up; while it is strict (as it is made), its
// destruction warns of every member never looked up, so those warnings follow the errors of its own
// reads. Pass a node by reference to every reader of its members; a copy carries the flags along and
// warns again, unless the copy's check is disabled. A node must not outlive its reader and belongs to the
// reader's thread.
class ODF_JsonNode
{
public:
    static constexpr int32_t ERROR_MISSING_KEY = 30510;
    static constexpr int32_t ERROR_OBJECT_EXPECTED = 30511;
    static constexpr int32_t ERROR_ARRAY_EXPECTED = 30512;
    static constexpr int32_t ERROR_ARRAY_TOO_SMALL = 30513;
    static constexpr int32_t ERROR_ARRAY_TOO_LARGE = 30514;
    static constexpr int32_t ERROR_INVALID_TYPE = 30515;
    static constexpr int32_t ERROR_OUT_OF_RANGE = 30516;
    static constexpr int32_t ERROR_INVALID_ENUM = 30517;
    static constexpr int32_t WARNING_UNKNOWN_KEY = 30518;

    // One step from the root to a node: the value reached, and how (a member by its lower-cased key, or
    // an element by its index); the root step is neither.
    struct PathStep
    {
        const CAVariant* value;
        bool isMember;
        std::string key;
        bool isIndex;
        uint32_t index;
    };

    // The node of the reader's root.
    explicit ODF_JsonNode(ODF_JsonReader& reader);
    // The node of the value of the path's last step (the root for an empty path), with that path: a
    // node made anew where another one was.
    ODF_JsonNode(ODF_JsonReader& reader, const std::vector<PathStep>& path);
    ODF_JsonNode(const ODF_JsonNode&) = default;
    ODF_JsonNode& operator=(const ODF_JsonNode&) = default;
    ~ODF_JsonNode();

    // The member of that name, matched whatever its case; a missing one is reported unless optional.
    ODF_JsonNode Member(const ODF_JsonKey& key) const;
    ODF_JsonNode Member(const std::string& key, bool optional) const;
    ODF_JsonNode Element(uint32_t index) const;
    bool IsPresent() const;
    // The viewed value (the shared empty value when absent).
    const CAVariant& value() const { return *mValue; }
    // The number of elements of an array, 0 for anything else.
    uint32_t Size() const { return mElementCount; }
    // True for an array of min to max elements. An absent node answers false without a report; a
    // present one that is no array, or has another size, reports it.
    bool CheckArraySize(uint32_t min, uint32_t max) const;
    // The lower-cased name of the member at that position (empty when the node is no object).
    std::string MemberKey(int32_t position) const;
    // No warnings of unknown members from this node.
    void DisableUnknownKeyCheck() { mStrict = false; }

    // Typed reads: true when a value of the type was read and lies within [min, max]. A min not below
    // max means no range check. A value out of range is still stored, and reported.
    bool ReadBool(bool& out) const;
    bool ReadInt(int32_t& out, int32_t min, int32_t max) const;
    bool ReadUInt(uint32_t& out, uint32_t min, uint32_t max) const;
    bool ReadDouble(double& out, double min, double max) const;
    bool ReadFloat(float& out, float min, float max) const;
    bool ReadString(std::string& out) const;
    // Elements 0 and 1 as doubles into x and y, each within its own bounds; nothing when absent.
    bool ReadVector2D(ODF_Vector2D& out, const ODF_Vector2D& min, const ODF_Vector2D& max) const;
    bool ReadVector2D(ODF_Vector2D& out, double min, double max) const;
    // Elements 0 and 1 as ints; an absent or non-array node reports both elements.
    bool ReadVector2I(ODF_Vector2I& out, int32_t min, int32_t max) const;

    // Reports with the node's place.
    void ReportMissingKey(const std::string& key) const;
    void ReportObjectExpected() const;
    void ReportArrayExpected() const;
    void ReportArrayTooSmall(uint32_t count) const;
    void ReportArrayTooLarge(uint32_t count) const;
    void ReportInvalidType(const std::string& typeName) const;
    void ReportOutOfRange(double min, double max) const;
    void ReportInvalidEnum(const std::string& allowed) const;
    void Error(int32_t code, const std::string& text) const;
    void Warning(int32_t code, const std::string& text) const;

    // The place of the node, from the outermost member inwards, with its value.
    std::string PathText() const;
    const std::vector<PathStep>& path() const { return mPath; }

private:
    ODF_JsonNode(const ODF_JsonNode& parent, PathStep step);
    void Index();
    // True for a number (reports the type name otherwise); false without a report when absent.
    bool IsNumber(const char* typeName) const;
    // A number that converts to the integer kind without loss.
    bool IsWholeNumber(VariantKind kind, const char* typeName) const;

    ODF_JsonReader* mReader;
    const CAVariant* mValue;
    std::vector<PathStep> mPath;
    VariantKind mKind = VARIANT_EMPTY;
    uint32_t mMemberCount = 0;
    uint32_t mElementCount = 0;
    // Lower-cased member name to its position in the object.
    std::map<std::string, int32_t> mMemberPositions;
    bool mStrict = true;
    // Per member position: looked up. Lookups are reads, so const nodes mark them.
    mutable std::vector<uint8_t> mUsed;
};

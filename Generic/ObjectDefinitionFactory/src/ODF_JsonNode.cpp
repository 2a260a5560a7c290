#include "ODF_JsonNode.h"

#include "CAVariant.h"
#include "DefaultFloatText.h"
#include "ODF_JsonKey.h"
#include "ODF_JsonReader.h"

#include <cctype>
#include <cmath>

namespace
{
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        {
            return false;
        }
    }
    return true;
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}
} // namespace

ODF_JsonNode::ODF_JsonNode(ODF_JsonReader& reader) : mReader(&reader), mValue(&reader.root()) {}

ODF_JsonNode::ODF_JsonNode(const ODF_JsonNode& parent, const CAVariant* value, PathStep step)
    : mReader(parent.mReader), mValue(value), mPath(parent.mPath)
{
    mPath.push_back(std::move(step));
}

bool ODF_JsonNode::IsPresent() const
{
    return mValue->GetKind() != VARIANT_EMPTY;
}

ODF_JsonNode ODF_JsonNode::Member(const ODF_JsonKey& key) const
{
    PathStep step{true, LowerCase(key.text()), 0};
    if (mValue->IsObject())
    {
        for (const auto& [name, member] : mValue->GetObject())
        {
            if (SameIgnoringCase(name, key.text()))
            {
                return ODF_JsonNode(*this, &member, std::move(step));
            }
        }
    }
    else if (IsPresent())
    {
        ReportObjectExpected();
    }
    return ODF_JsonNode(*this, &CAVariant::SharedEmpty(), std::move(step));
}

ODF_JsonNode ODF_JsonNode::Element(uint32_t index) const
{
    PathStep step{false, std::string(), index};
    if (mValue->IsVector())
    {
        if (index < mValue->Size())
        {
            return ODF_JsonNode(*this, &mValue->At(index), std::move(step));
        }
        ReportArrayTooSmall(index + 1);
    }
    else if (IsPresent())
    {
        ReportArrayExpected();
    }
    return ODF_JsonNode(*this, &CAVariant::SharedEmpty(), std::move(step));
}

uint32_t ODF_JsonNode::Size() const
{
    return mValue->IsVector() ? mValue->Size() : 0;
}

bool ODF_JsonNode::CheckArraySize(uint32_t min, uint32_t max) const
{
    if (!IsPresent())
    {
        return false;
    }
    if (!mValue->IsVector())
    {
        ReportArrayExpected();
        return false;
    }
    if (Size() < min)
    {
        ReportArrayTooSmall(min);
        return false;
    }
    if (Size() > max)
    {
        ReportArrayTooLarge(max);
        return false;
    }
    return true;
}

bool ODF_JsonNode::IsNumber(const char* typeName) const
{
    if (!IsPresent())
    {
        return false;
    }
    const VariantKind kind = mValue->GetKind();
    if (kind != VARIANT_INT && kind != VARIANT_UINT && kind != VARIANT_FLOAT)
    {
        ReportInvalidType(typeName);
        return false;
    }
    return true;
}

namespace
{
// Stores the value; true when it lies within [min, max] or min is not below max, else reports.
template <typename Number>
bool CheckRange(const ODF_JsonNode& node, Number value, Number min, Number max, Number& out)
{
    out = value;
    if (min < max && (value < min || value > max))
    {
        node.ReportOutOfRange(static_cast<double>(min), static_cast<double>(max));
        return false;
    }
    return true;
}
} // namespace

bool ODF_JsonNode::IsWholeNumber(VariantKind kind, const char* typeName) const
{
    if (!IsNumber(typeName))
    {
        return false;
    }
    // A fraction or a number beyond the integer's range would read as 0: refused as the wrong type.
    if (!mValue->IsConvertibleTo(kind))
    {
        ReportInvalidType(typeName);
        return false;
    }
    return true;
}

bool ODF_JsonNode::ReadInt(int32_t& out, int32_t min, int32_t max) const
{
    return IsWholeNumber(VARIANT_INT, "int") && CheckRange<int32_t>(*this, mValue->GetInt(), min, max, out);
}

bool ODF_JsonNode::ReadUInt(uint32_t& out, uint32_t min, uint32_t max) const
{
    return IsWholeNumber(VARIANT_UINT, "unsigned long") &&
           CheckRange<uint32_t>(*this, mValue->GetUInt(), min, max, out);
}

bool ODF_JsonNode::ReadDouble(double& out, double min, double max) const
{
    if (!IsNumber("double"))
    {
        return false;
    }
    // A number beyond the range of double reads as an infinity, which no definition can mean.
    if (!std::isfinite(mValue->GetDouble()))
    {
        ReportInvalidType("double");
        return false;
    }
    return CheckRange<double>(*this, mValue->GetDouble(), min, max, out);
}

bool ODF_JsonNode::ReadString(std::string& out) const
{
    if (!IsPresent())
    {
        return false;
    }
    if (!mValue->IsString())
    {
        ReportInvalidType("string");
        return false;
    }
    out = mValue->GetString();
    return true;
}

bool ODF_JsonNode::ReadVector2D(ODF_Vector2D& out, const ODF_Vector2D& min, const ODF_Vector2D& max) const
{
    if (!IsPresent())
    {
        return false;
    }
    const bool x = Element(0).ReadDouble(out.x, min.x, max.x);
    const bool y = Element(1).ReadDouble(out.y, min.y, max.y);
    return x && y;
}

bool ODF_JsonNode::ReadVector2D(ODF_Vector2D& out, double min, double max) const
{
    return ReadVector2D(out, ODF_Vector2D{min, min}, ODF_Vector2D{max, max});
}

void ODF_JsonNode::ReportObjectExpected() const
{
    Error(ERROR_OBJECT_EXPECTED, "object was expected");
}

void ODF_JsonNode::ReportArrayExpected() const
{
    Error(ERROR_ARRAY_EXPECTED, "array was expected");
}

void ODF_JsonNode::ReportArrayTooSmall(uint32_t count) const
{
    Error(ERROR_ARRAY_TOO_SMALL, "array dimension to small (< " + std::to_string(count) + " elements)");
}

void ODF_JsonNode::ReportArrayTooLarge(uint32_t count) const
{
    Error(ERROR_ARRAY_TOO_LARGE, "array dimension to large (> " + std::to_string(count) + " elements)");
}

void ODF_JsonNode::ReportInvalidType(const std::string& typeName) const
{
    Error(ERROR_INVALID_TYPE, "invalid value type (expected " + typeName + " )");
}

void ODF_JsonNode::ReportOutOfRange(double min, double max) const
{
    Error(ERROR_OUT_OF_RANGE, "invalid value (range [" + DefaultFloatText(min) + ", " + DefaultFloatText(max) + " ] )");
}

void ODF_JsonNode::Error(int32_t code, const std::string& text) const
{
    mReader->AddError(code, "ERROR: " + text + ", at " + PathText());
}

void ODF_JsonNode::Warning(int32_t code, const std::string& text) const
{
    mReader->AddWarning(code, "Warning: " + text + ", at " + PathText());
}

std::string ODF_JsonNode::PathText() const
{
    std::string text;
    switch (mValue->GetKind())
    {
    case VARIANT_EMPTY:
    case VARIANT_NULL:
        text = "<MISSING_JSON_VALUE>";
        break;
    case VARIANT_VECTOR:
    case VARIANT_VECTOR_CONST:
        text = "[ <JSON_ARRAY> ]";
        break;
    case VARIANT_OBJECT:
    case VARIANT_OBJECT_CONST:
        text = "{ <JSON_OBJECT> }";
        break;
    case VARIANT_FLOAT:
        text = DefaultFloatText(mValue->GetDouble());
        break;
    case VARIANT_STRING:
        text = "\"" + mValue->GetString() + "\"";
        break;
    default:
        text = mValue->ToString();
        break;
    }
    for (auto step = mPath.rbegin(); step != mPath.rend(); ++step)
    {
        text = step->isMember ? "{ " + step->key + ": " + text + " }"
                              : "[ ... ,#" + std::to_string(step->index) + ": " + text + " , ...]";
    }
    return text;
}

/*
 * Implements a tagged value: mKind says which field of mContent is live, and text, lists and
 * records sit behind heap pointers that the value owns. Changes of kind go through Assign, which
 * installs the new content and then frees the old, while CopyContent, DefaultContent and
 * FreeContent hold the per-kind knowledge of how content is duplicated, created and released.
 * Readers do not fail on a wrong kind or a missing element; they give zero, a shared empty object
 * or a scratch value. JSON text and binary forms are delegated to JsonReader, JsonWriter and
 * VariantBinaryCodec, and Lookup reuses the JSON parser to read its paths.
 */
#include "CAVariant.h"

#include "Assertion.h"
#include "Checksum.h"
#include "GuiString.h"
#include "JsonReader.h"
#include "JsonWriter.h"
#include "TextHelper.h"
#include "TraceForced.h"
#include "VariantBinaryCodec.h"

#include <bit>
#include <cmath>
#include <locale>
#include <ostream>
#include <sstream>

namespace
{
// A CRC-32 step over a number, least significant byte first, whatever the host's byte order.
uint32_t CrcOverLittleEndian(uint64_t value, unsigned byteCount, uint32_t crc)
{
    // The buffer holds eight bytes, so byteCount must not exceed 8.
    uint8_t bytes[8];
    for (unsigned i = 0; i < byteCount; ++i)
    {
        // For value 258 and byteCount 4 the bytes become 2, 1, 0, 0.
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return Crc32(bytes, byteCount, crc);
}

uint32_t CrcOverText(const std::string& text, uint32_t crc)
{
    return Crc32(text.data(), text.size(), crc);
}

// The shared empties let the getters return a reference even when the value is of another kind.
// They are built on first use and live until the program ends.
const std::string& SharedEmptyText()
{
    static const std::string text;
    return text;
}

const GuiString& SharedEmptyGuiString()
{
    static const GuiString text;
    return text;
}

const CAVariant::Vector& SharedEmptyVector()
{
    static const CAVariant::Vector list;
    return list;
}

const CAVariant::Object& SharedEmptyObject()
{
    static const CAVariant::Object map;
    return map;
}

// FLOAT to a 32-bit integer: only finite whole numbers inside the range convert, so the cast is defined.
bool IsWholeInRange(double value, double lowest, double highest)
{
    // Both 32-bit limits are exact in a double, so 2147483647.0 passes for INT and 2147483648.0
    // does not. 3.5 fails because its truncation is 3.
    return std::isfinite(value) && value >= lowest && value <= highest && std::trunc(value) == value;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Construction, assignment, ownership

CAVariant::CAVariant(int value) : mKind(VARIANT_INT), mContent{}
{
    mContent.intValue = value;
}

CAVariant::CAVariant(unsigned value) : mKind(VARIANT_UINT), mContent{}
{
    mContent.uintValue = value;
}

CAVariant::CAVariant(double value) : mKind(VARIANT_FLOAT), mContent{}
{
    mContent.floatValue = value;
}

// Stored as 1 or 0, since the readers test for exactly 1.
CAVariant::CAVariant(bool value) : mKind(VARIANT_BOOLEAN), mContent{}
{
    mContent.boolValue = value ? 1 : 0;
}

CAVariant::CAVariant(const std::string& text) : mKind(VARIANT_STRING), mContent{}
{
    mContent.text = new std::string(text);
}

// A null pointer becomes an empty STRING, not an EMPTY value.
CAVariant::CAVariant(const char* text) : mKind(VARIANT_STRING), mContent{}
{
    mContent.text = new std::string(text != nullptr ? text : "");
}

CAVariant::CAVariant(const GuiString& text) : mKind(VARIANT_GUI_STRING), mContent{}
{
    mContent.guiText = new GuiString(text);
}

CAVariant::CAVariant(const Vector& list) : mKind(VARIANT_VECTOR), mContent{}
{
    mContent.list = new Vector(list);
}

CAVariant::CAVariant(const Object& map) : mKind(VARIANT_OBJECT), mContent{}
{
    mContent.map = new Object(map);
}

// Adopts the caller's heap string instead of copying it. The pointer comes in by reference and is
// set to null, so that just one owner remains; it must have come from new, because FreeContent
// deletes it. A null pointer is replaced by an empty string, which keeps the rule that a STRING
// has a valid pointer. The three constructors below follow the same contract.
CAVariant::CAVariant(std::string*& text) : mKind(VARIANT_STRING), mContent{}
{
    mContent.text = text != nullptr ? text : new std::string;
    text = nullptr;
}

CAVariant::CAVariant(GuiString*& text) : mKind(VARIANT_GUI_STRING), mContent{}
{
    mContent.guiText = text != nullptr ? text : new GuiString;
    text = nullptr;
}

CAVariant::CAVariant(Vector*& list) : mKind(VARIANT_VECTOR), mContent{}
{
    mContent.list = list != nullptr ? list : new Vector;
    list = nullptr;
}

CAVariant::CAVariant(Object*& map) : mKind(VARIANT_OBJECT), mContent{}
{
    mContent.map = map != nullptr ? map : new Object;
    map = nullptr;
}

// Starts as EMPTY so that SetKind sees a change and creates the default content; asking for EMPTY
// leaves nothing to do.
CAVariant::CAVariant(VariantKind kind) : mKind(VARIANT_EMPTY), mContent{}
{
    SetKind(kind);
}

// Builds one default value of the kind and delegates to the constructor below, which copies it
// count times.
CAVariant::CAVariant(VariantKind kind, uint32_t count) : CAVariant(CAVariant(kind), count)
{
}

// A count of zero gives a VECTOR without elements, which differs in kind from EMPTY although
// IsEmpty is true for both.
CAVariant::CAVariant(const CAVariant& value, uint32_t count) : mKind(VARIANT_VECTOR), mContent{}
{
    mContent.list = new Vector(count, value);
}

// With skip set the text is not parsed and the value stays EMPTY. Otherwise a count above zero
// turns the parsed value into a list of that many copies: "5" with count 3 gives three FLOAT 5
// elements. Text that fails to parse with count 3 gives three EMPTY elements.
CAVariant::CAVariant(const std::string& json, bool skip, uint32_t count) : mKind(VARIANT_EMPTY), mContent{}
{
    if (skip)
    {
        return;
    }
    FromJSON(json);
    if (count > 0)
    {
        // The copies are made from this value while it is still intact; Take then replaces it with
        // the list without copying again.
        CAVariant list(*this, count);
        Take(list);
    }
}

// The kind must be EMPTY before the assignment, because operator= frees whatever content the value
// held.
CAVariant::CAVariant(const CAVariant& other) : mKind(VARIANT_EMPTY), mContent{}
{
    *this = other;
}

// The source is reset to EMPTY, otherwise both destructors would delete the same pointer.
CAVariant::CAVariant(CAVariant&& other) noexcept : mKind(other.mKind), mContent(other.mContent)
{
    other.mKind = VARIANT_EMPTY;
    other.mContent = Content{};
}

CAVariant::~CAVariant()
{
    FreeContent(mKind, mContent);
}

// Makes a deep copy, including nested lists and records, and keeps the source's kind, so a CONST
// kind stays CONST.
CAVariant& CAVariant::operator=(const CAVariant& other)
{
    // The shared empty is recognised by address, so the result of a failed lookup is assigned
    // without going through the copy.
    if (&other == &SharedEmpty())
    {
        Clear();
        return *this;
    }
    // A kind outside the enumeration has no known content to copy, so the target is left as it
    // was.
    if (other.mKind < VARIANT_EMPTY || other.mKind > VARIANT_BOOLEAN)
    {
        PANIC("bad place to come here! - Was a new Variant type added without chacking copy implementation?");
        return *this;
    }
    // The copy is made before the old content is freed, so a value may be assigned to itself.
    Assign(other.mKind, CopyContent(other));
    return *this;
}

CAVariant& CAVariant::operator=(CAVariant&& other) noexcept
{
    // Moving a value onto itself leaves it unchanged.
    if (&other != this)
    {
        Take(other);
    }
    return *this;
}

// Assign frees the earlier content, so a number may overwrite a list or text directly. The
// unsigned and double versions work the same way.
CAVariant& CAVariant::operator=(int value)
{
    Content content{};
    content.intValue = value;
    Assign(VARIANT_INT, content);
    return *this;
}

CAVariant& CAVariant::operator=(unsigned value)
{
    Content content{};
    content.uintValue = value;
    Assign(VARIANT_UINT, content);
    return *this;
}

CAVariant& CAVariant::operator=(double value)
{
    Content content{};
    content.floatValue = value;
    Assign(VARIANT_FLOAT, content);
    return *this;
}

CAVariant& CAVariant::operator=(const std::string& text)
{
    SetString(text);
    return *this;
}

CAVariant& CAVariant::operator=(const char* text)
{
    SetString(text);
    return *this;
}

// The new string is built before Assign frees the old one, so the argument may be this value's own
// text.
void CAVariant::SetString(const std::string& text)
{
    Content content{};
    content.text = new std::string(text);
    Assign(VARIANT_STRING, content);
}

// The temporary string gives null the same meaning as in the constructor: empty text.
void CAVariant::SetString(const char* text)
{
    SetString(std::string(text != nullptr ? text : ""));
}

void CAVariant::SetBool(bool value)
{
    Content content{};
    content.boolValue = value ? 1 : 0;
    Assign(VARIANT_BOOLEAN, content);
}

// Changing to another kind discards the content and starts with that kind's default; no conversion
// takes place, so INT 5 set to FLOAT becomes 0.0. Setting the kind it already has keeps the
// content.
void CAVariant::SetKind(VariantKind kind)
{
    if (kind != mKind)
    {
        Assign(kind, DefaultContent(kind));
    }
}

void CAVariant::Clear()
{
    Assign(VARIANT_EMPTY, Content{});
}

// Moves the content of other into this value and leaves other EMPTY, with no copy of text, lists
// or records.
void CAVariant::Take(CAVariant& other)
{
    if (&other == this)
    {
        return;
    }
    // Other is emptied before Assign runs, because it may be an element inside this value's own
    // list or record. Assign then destroys that element along with the old container, and by then
    // it no longer owns what was taken.
    const VariantKind kind = other.mKind;
    const Content content = other.mContent;
    other.mKind = VARIANT_EMPTY;
    other.mContent = Content{};
    Assign(kind, content);
}

// Hands the record to the caller, who must delete it, and leaves this value EMPTY. For other kinds
// it returns null and changes nothing.
CAVariant::Object* CAVariant::ReleaseObject()
{
    if (!IsObject())
    {
        return nullptr;
    }
    Object* map = mContent.map;
    mKind = VARIANT_EMPTY;
    mContent = Content{};
    return map;
}

// Takes ownership of content, which must match kind: a mismatch would make FreeContent delete the
// wrong type later.
void CAVariant::Assign(int32_t kind, Content content)
{
    // The old content is freed last, when the value is already consistent again. Freeing it can
    // run the destructors of a whole tree of nested values.
    const int32_t oldKind = mKind;
    Content oldContent = mContent;
    mKind = static_cast<VariantKind>(kind);
    mContent = content;
    FreeContent(oldKind, oldContent);
}

// Allocates a duplicate for the kinds that own heap content and copies the plain fields for
// numbers and booleans. A new kind needs a case here, in DefaultContent and in FreeContent if it
// owns memory.
CAVariant::Content CAVariant::CopyContent(const CAVariant& source)
{
    Content content{};
    switch (source.mKind)
    {
    case VARIANT_STRING:
        content.text = new std::string(*source.mContent.text);
        break;
    case VARIANT_GUI_STRING:
        content.guiText = new GuiString(*source.mContent.guiText);
        break;
    case VARIANT_VECTOR:
    case VARIANT_VECTOR_CONST:
        content.list = new Vector(*source.mContent.list);
        break;
    case VARIANT_OBJECT:
    case VARIANT_OBJECT_CONST:
        content.map = new Object(*source.mContent.map);
        break;
    case VARIANT_INT:
    case VARIANT_UINT:
    case VARIANT_FLOAT:
    case VARIANT_BOOLEAN:
        content = source.mContent;
        break;
    // EMPTY and NULL carry no content, so the kind alone is the copy.
    default:
        break;
    }
    return content;
}

// Kinds with a pointer get an empty object here, not null, because the rest of the class
// dereferences the pointer after checking just the kind.
CAVariant::Content CAVariant::DefaultContent(int32_t kind)
{
    Content content{};
    switch (kind)
    {
    case VARIANT_STRING:
        content.text = new std::string;
        break;
    case VARIANT_GUI_STRING:
        content.guiText = new GuiString;
        break;
    case VARIANT_VECTOR:
    case VARIANT_VECTOR_CONST:
        content.list = new Vector;
        break;
    case VARIANT_OBJECT:
    case VARIANT_OBJECT_CONST:
        content.map = new Object;
        break;
    case VARIANT_FLOAT:
        content.floatValue = 0.0;
        break;
    // INT, UINT and BOOLEAN rely on the value-initialised Content.
    default:
        break;
    }
    return content;
}

// The CONST kinds own their container just as the plain ones do, so they are deleted here too.
void CAVariant::FreeContent(int32_t kind, Content& content)
{
    switch (kind)
    {
    case VARIANT_STRING:
        delete content.text;
        break;
    case VARIANT_GUI_STRING:
        delete content.guiText;
        break;
    case VARIANT_VECTOR:
    case VARIANT_VECTOR_CONST:
        delete content.list;
        break;
    case VARIANT_OBJECT:
    case VARIANT_OBJECT_CONST:
        delete content.map;
        break;
    default:
        break;
    }
    // Clears the caller's variable so that it does not keep a pointer to deleted memory.
    content = Content{};
}

// The single object stands for "nothing there" in the const accessors, and operator= compares
// against its address.
const CAVariant& CAVariant::SharedEmpty()
{
    static const CAVariant empty;
    return empty;
}

// Target for writes that have nowhere to go: non-const accessors return it when an index is out of
// range or the kind does not fit. Clearing it on each call keeps an earlier stray write from
// showing up as a found value. Two misses on one thread give the same object, so a reference from
// the first is emptied by the second.
CAVariant& CAVariant::NotFound()
{
    thread_local CAVariant scratch;
    scratch.Clear();
    return scratch;
}

// ---------------------------------------------------------------------------------------------------
// Kind tests and conversions

bool CAVariant::IsNumber(int32_t kind)
{
    return kind == VARIANT_INT || kind == VARIANT_UINT || kind == VARIANT_FLOAT;
}

bool CAVariant::IsListKind(int32_t kind)
{
    return kind == VARIANT_VECTOR || kind == VARIANT_VECTOR_CONST;
}

bool CAVariant::IsRecordKind(int32_t kind)
{
    return kind == VARIANT_OBJECT || kind == VARIANT_OBJECT_CONST;
}

bool CAVariant::IsObject() const
{
    return IsRecordKind(mKind);
}

bool CAVariant::IsVector() const
{
    return IsListKind(mKind);
}

bool CAVariant::IsString() const
{
    return mKind == VARIANT_STRING;
}

bool CAVariant::IsBoolean() const
{
    return mKind == VARIANT_BOOLEAN;
}

// A list also counts as empty when its first element is EMPTY, whatever follows it; a list
// starting with NULL does not. Empty text is not empty in this sense, because STRING falls through
// to false.
bool CAVariant::IsEmpty() const
{
    if (mKind == VARIANT_EMPTY)
    {
        return true;
    }
    if (IsVector())
    {
        return mContent.list->empty() || mContent.list->front().mKind == VARIANT_EMPTY;
    }
    if (IsObject())
    {
        return mContent.map->empty();
    }
    return false;
}

// Tells whether the value can be read as kind without loss. UINT 2147483648 does not fit INT, INT
// -1 does not fit UINT, and FLOAT 3.0 fits both while 3.5 fits neither. Text converts to no other
// kind.
bool CAVariant::IsConvertibleTo(VariantKind kind) const
{
    if (kind == mKind)
    {
        return true;
    }
    switch (kind)
    {
    case VARIANT_INT:
        switch (mKind)
        {
        case VARIANT_UINT:
            return mContent.uintValue <= 2147483647u;
        case VARIANT_FLOAT:
            return IsWholeInRange(mContent.floatValue, -2147483648.0, 2147483647.0);
        case VARIANT_BOOLEAN:
            return true;
        default:
            return false;
        }
    case VARIANT_UINT:
        switch (mKind)
        {
        case VARIANT_INT:
            return mContent.intValue >= 0;
        case VARIANT_FLOAT:
            return IsWholeInRange(mContent.floatValue, 0.0, 4294967295.0);
        case VARIANT_BOOLEAN:
            return true;
        default:
            return false;
        }
    // 32-bit integers are exact in a double, so no range check is needed. BOOLEAN is left out, in
    // step with GetDouble.
    case VARIANT_FLOAT:
        return mKind == VARIANT_INT || mKind == VARIANT_UINT;
    default:
        return false;
    }
}

// Returns 0 when the value does not convert, which looks the same as a stored 0; callers that must
// tell them apart ask IsConvertibleTo first.
int CAVariant::GetInt() const
{
    // This check also guards the casts below, since casting a FLOAT outside the range of int is
    // undefined.
    if (!IsConvertibleTo(VARIANT_INT))
    {
        return 0;
    }
    switch (mKind)
    {
    case VARIANT_INT:
        return mContent.intValue;
    case VARIANT_UINT:
        return static_cast<int>(mContent.uintValue);
    case VARIANT_FLOAT:
        return static_cast<int>(mContent.floatValue);
    case VARIANT_BOOLEAN:
        return mContent.boolValue == 1 ? 1 : 0;
    default:
        return 0;
    }
}

// Mirrors GetInt: INT -1 yields 0 instead of wrapping round to 4294967295.
unsigned CAVariant::GetUInt() const
{
    if (!IsConvertibleTo(VARIANT_UINT))
    {
        return 0;
    }
    switch (mKind)
    {
    case VARIANT_INT:
        return static_cast<unsigned>(mContent.intValue);
    case VARIANT_UINT:
        return mContent.uintValue;
    case VARIANT_FLOAT:
        return static_cast<unsigned>(mContent.floatValue);
    case VARIANT_BOOLEAN:
        return mContent.boolValue == 1 ? 1u : 0u;
    default:
        return 0;
    }
}

// Reads the three number kinds; BOOLEAN and the rest give 0.0.
double CAVariant::GetDouble() const
{
    switch (mKind)
    {
    case VARIANT_INT:
        return mContent.intValue;
    case VARIANT_UINT:
        return mContent.uintValue;
    case VARIANT_FLOAT:
        return mContent.floatValue;
    default:
        return 0.0;
    }
}

// A float has 24 significant bits, so larger integers may be rounded: INT 16777217 comes back as
// 16777216.
float CAVariant::GetFloat() const
{
    return static_cast<float>(GetDouble());
}

// Does not format numbers: INT 5 yields empty text, and ToString is the way to get "5". The
// reference points into this value and ends when its content is replaced.
const std::string& CAVariant::GetString() const
{
    return mKind == VARIANT_STRING ? *mContent.text : SharedEmptyText();
}

// STRING and GUI_STRING are kept apart; neither getter reads the other's text.
const GuiString& CAVariant::GetGuiString() const
{
    return mKind == VARIANT_GUI_STRING ? *mContent.guiText : SharedEmptyGuiString();
}

const CAVariant::Object& CAVariant::GetObject() const
{
    return IsObject() ? *mContent.map : SharedEmptyObject();
}

const CAVariant::Vector& CAVariant::GetVector() const
{
    return IsVector() ? *mContent.list : SharedEmptyVector();
}

// ---------------------------------------------------------------------------------------------------
// Lists and records

uint32_t CAVariant::Size() const
{
    return IsVector() ? static_cast<uint32_t>(mContent.list->size()) : 0;
}

const CAVariant& CAVariant::At(uint32_t index) const
{
    return index < Size() ? (*mContent.list)[index] : SharedEmpty();
}

// A write through an index out of range lands in the scratch value and is lost; the list does not
// grow.
CAVariant& CAVariant::At(uint32_t index)
{
    return index < Size() ? (*mContent.list)[index] : NotFound();
}

void CAVariant::PushBack(const CAVariant& value)
{
    if (IsVector())
    {
        mContent.list->push_back(value);
    }
}

// Applies to the plain list kind, not to VECTOR_CONST. Added elements are EMPTY, and shrinking
// drops elements from the end.
void CAVariant::Resize(uint32_t count)
{
    if (mKind == VARIANT_VECTOR)
    {
        mContent.list->resize(count);
    }
}

uint32_t CAVariant::MemberCount() const
{
    return IsObject() ? static_cast<uint32_t>(mContent.map->size()) : 0;
}

// The index counts in the map's iteration order, not in the order of insertion, so adding or
// removing a member can shift it. MemberValue uses the same order, so equal indexes give a
// matching key and value.
std::string CAVariant::MemberKey(uint32_t index) const
{
    if (index >= MemberCount())
    {
        return std::string();
    }
    return std::next(mContent.map->begin(), index)->first;
}

const CAVariant& CAVariant::MemberValue(uint32_t index) const
{
    if (index >= MemberCount())
    {
        return SharedEmpty();
    }
    return std::next(mContent.map->cbegin(), index)->second;
}

CAVariant& CAVariant::MemberValue(uint32_t index)
{
    if (index >= MemberCount())
    {
        return NotFound();
    }
    return std::next(mContent.map->begin(), index)->second;
}

// True also for a member that holds EMPTY, which Find alone cannot tell from a missing one.
bool CAVariant::HasMember(const std::string& key) const
{
    return IsObject() && mContent.map->count(key) != 0;
}

// Looks a member up without adding it, unlike operator[].
const CAVariant& CAVariant::Find(const std::string& key) const
{
    if (!IsObject())
    {
        return SharedEmpty();
    }
    const auto found = mContent.map->find(key);
    return found != mContent.map->end() ? found->second : SharedEmpty();
}

// On a record, a missing key is inserted with an EMPTY value, so even reading through this
// operator can add a member. On other kinds the write goes to the scratch value.
CAVariant& CAVariant::operator[](const std::string& key)
{
    if (!IsObject())
    {
        return NotFound();
    }
    return (*mContent.map)[key];
}

// Adds a member but does not overwrite: an existing key keeps its value and the result is false.
// Replacing goes through operator[].
bool CAVariant::SetMember(const std::string& key, const CAVariant& value)
{
    if (!IsObject() || mContent.map->count(key) != 0)
    {
        return false;
    }
    mContent.map->emplace(key, value);
    return true;
}

bool CAVariant::RemoveMember(const std::string& key)
{
    return IsObject() && mContent.map->erase(key) != 0;
}

// ---------------------------------------------------------------------------------------------------
// Comparison

bool CAVariant::operator==(const CAVariant& other) const
{
    if (mKind == VARIANT_INT || mKind == VARIANT_FLOAT)
    {
        return IsNumber(other.mKind) && GetDouble() == other.GetDouble();
    }
    // Whatever converts to UINT is compared in that kind, so UINT 1 equals BOOLEAN true and UINT
    // 4294967295 differs from INT -1.
    if (mKind == VARIANT_UINT)
    {
        return other.IsConvertibleTo(VARIANT_UINT) && other.GetUInt() == mContent.uintValue;
    }
    if (mKind != other.mKind)
    {
        return false;
    }
    switch (mKind)
    {
    case VARIANT_BOOLEAN:
        return (mContent.boolValue == 1) == (other.mContent.boolValue == 1);
    case VARIANT_STRING:
        return *mContent.text == *other.mContent.text;
    case VARIANT_GUI_STRING:
        return mContent.guiText->getText() == other.mContent.guiText->getText();
    case VARIANT_VECTOR:
    case VARIANT_VECTOR_CONST:
        return *mContent.list == *other.mContent.list;
    case VARIANT_OBJECT:
    case VARIANT_OBJECT_CONST:
        return *mContent.map == *other.mContent.map;
    // Only EMPTY and NULL among the named kinds arrive here, and without content equal kinds mean
    // equal values.
    default:
        return true;
    }
}

bool CAVariant::operator==(int value) const
{
    return IsNumber(mKind) && GetDouble() == static_cast<double>(value);
}

bool CAVariant::operator==(double value) const
{
    return IsNumber(mKind) && GetDouble() == value;
}

bool CAVariant::operator==(const char* text) const
{
    return mKind == VARIANT_STRING && text != nullptr && *mContent.text == text;
}

// Orders numbers of one same kind. Mixed kinds and non-numbers give false both ways round, so
// false does not mean that a is at least b: INT 1 is not less than FLOAT 2.0 here.
bool CAVariant::Less(const CAVariant& a, const CAVariant& b)
{
    if (!IsNumber(a.mKind) || a.mKind != b.mKind)
    {
        return false;
    }
    switch (a.mKind)
    {
    case VARIANT_INT:
        return a.mContent.intValue < b.mContent.intValue;
    case VARIANT_UINT:
        return a.mContent.uintValue < b.mContent.uintValue;
    default:
        return a.mContent.floatValue < b.mContent.floatValue;
    }
}

bool CAVariant::Greater(const CAVariant& a, const CAVariant& b)
{
    return IsNumber(a.mKind) && a.mKind == b.mKind && Less(b, a);
}

// ---------------------------------------------------------------------------------------------------
// Checksum

uint32_t CAVariant::Checksum(uint32_t start) const
{
    uint32_t crc = CrcOverLittleEndian(static_cast<uint32_t>(mKind), 4, start);
    switch (mKind)
    {
    case VARIANT_INT:
    case VARIANT_UINT:
        crc = CrcOverLittleEndian(mContent.uintValue, 4, crc);
        break;
    case VARIANT_FLOAT:
        // The bit pattern is hashed, so 0.0 and -0.0 differ here while operator== treats them as
        // equal.
        crc = CrcOverLittleEndian(std::bit_cast<uint64_t>(mContent.floatValue), 8, crc);
        break;
    case VARIANT_STRING:
        crc = CrcOverText(*mContent.text, crc);
        break;
    case VARIANT_GUI_STRING:
        crc = CrcOverText(mContent.guiText->getText(), crc);
        break;
    case VARIANT_VECTOR:
    case VARIANT_VECTOR_CONST:
        // Elements are folded from last to first. The order is part of the result, so walking
        // forwards would change the checksum of a list with differing elements.
        for (auto element = mContent.list->crbegin(); element != mContent.list->crend(); ++element)
        {
            crc = element->Checksum(crc);
        }
        break;
    case VARIANT_OBJECT:
    case VARIANT_OBJECT_CONST:
        for (const auto& [key, member] : *mContent.map)
        {
            crc = CrcOverText(key, crc);
            crc = member.Checksum(crc);
        }
        break;
    default:
        break;
    }
    return crc;
}

// ---------------------------------------------------------------------------------------------------
// Text forms

const char* CAVariant::TypeName(int32_t kind)
{
    // Indexed by kind, so the names must stay in the order of the enumeration's values.
    static const char* const names[] = {
        "VARIANT_EMPTY",  "VARIANT_NULL",   "VARIANT_INT",          "VARIANT_UINT",
        "VARIANT_FLOAT",  "VARIANT_STRING", "VARIANT_GUI_STRING",   "VARIANT_VECTOR",
        "VARIANT_OBJECT", "VARIANT_OBJECT_CONST", "VARIANT_VECTOR_CONST", "VARIANT_BOOLEAN",
    };
    if (kind < VARIANT_EMPTY || kind > VARIANT_BOOLEAN)
    {
        return "<INVALID_TYPE>";
    }
    return names[kind];
}

// Writes a readable form, not JSON: a record with a=1 and b=2 gives a=[1],b=[2]. Lists have no
// brackets of their own, and quotes inside text are not escaped.
void CAVariant::Print(std::ostream& stream, bool quoteStrings) const
{
    switch (mKind)
    {
    case VARIANT_EMPTY:
    case VARIANT_NULL:
        stream << TypeName();
        break;
    case VARIANT_INT:
        stream << mContent.intValue;
        break;
    case VARIANT_UINT:
        stream << mContent.uintValue;
        break;
    case VARIANT_FLOAT:
        stream << mContent.floatValue;
        break;
    case VARIANT_STRING:
    case VARIANT_GUI_STRING:
    {
        const std::string& text = mKind == VARIANT_STRING ? *mContent.text : mContent.guiText->getText();
        if (quoteStrings)
        {
            stream << '"' << text << '"';
        }
        else
        {
            stream << text;
        }
        break;
    }
    case VARIANT_VECTOR:
    case VARIANT_VECTOR_CONST:
    {
        const char* separator = "";
        for (const CAVariant& element : *mContent.list)
        {
            stream << separator;
            element.Print(stream, quoteStrings);
            separator = ",";
        }
        break;
    }
    case VARIANT_OBJECT:
    case VARIANT_OBJECT_CONST:
    {
        const char* separator = "";
        for (const auto& [key, member] : *mContent.map)
        {
            stream << separator << key << "=[";
            member.Print(stream, quoteStrings);
            stream << "]";
            separator = ",";
        }
        break;
    }
    default:
        break;
    }
}

// The classic locale keeps a global locale from adding digit grouping or a decimal comma. Numbers
// use the stream's default six digits, so FLOAT 1234567 reads 1.23457e+06.
std::string CAVariant::ToString() const
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    Print(stream, true);
    return stream.str();
}

// Writes one line per leaf with its path. INT 1 as the first element under key a gives
// VARIANT_INT, "[\"a\",0]" = 1, which is the path Lookup takes, with its quotes escaped. Empty
// lists and records have no leaf and so no line.
std::string CAVariant::Dump(const std::string& prefix) const
{
    const std::string path = prefix.empty() ? prefix : prefix + ",";
    std::string lines;
    if (IsObject())
    {
        for (const auto& [key, member] : *mContent.map)
        {
            lines += member.Dump(path + "\\\"" + key + "\\\"");
        }
    }
    else if (IsVector())
    {
        for (size_t i = 0; i < mContent.list->size(); ++i)
        {
            lines += (*mContent.list)[i].Dump(path + std::to_string(i));
        }
    }
    else
    {
        lines = std::string(TypeName()) + ", \"[" + prefix + "]\" = " + ToString() + "\n";
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------------
// Path lookup

const CAVariant& CAVariant::Lookup(const std::string& path) const
{
    CAVariant steps;
    steps.FromJSON(path);
    if (steps.mKind != VARIANT_VECTOR || steps.mContent.list->empty())
    {
        return SharedEmpty();
    }
    const CAVariant* current = this;
    for (const CAVariant& step : *steps.mContent.list)
    {
        // The parser delivers numbers as FLOAT, so the step 0 arrives as 0.0 and becomes an index
        // here. A step such as 1.5 or -1 does not convert and, not being text either, ends the
        // search.
        if (step.IsConvertibleTo(VARIANT_UINT))
        {
            const unsigned index = step.GetUInt();
            // The kind is compared exactly, so the walk does not enter CONST lists, nor CONST
            // records below.
            if (current->mKind != VARIANT_VECTOR || index >= current->mContent.list->size())
            {
                return SharedEmpty();
            }
            current = &(*current->mContent.list)[index];
        }
        else if (step.mKind == VARIANT_STRING)
        {
            if (current->mKind != VARIANT_OBJECT)
            {
                return SharedEmpty();
            }
            const auto found = current->mContent.map->find(*step.mContent.text);
            if (found == current->mContent.map->end())
            {
                return SharedEmpty();
            }
            current = &found->second;
        }
        else
        {
            return SharedEmpty();
        }
    }
    return *current;
}

bool CAVariant::GetByPath(CAVariant& out, VariantKind kind, const std::string& path) const
{
    const CAVariant& found = Lookup(path);
    if (!found.IsConvertibleTo(kind))
    {
        return false;
    }
    out = found;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Binary encoding

std::vector<uint8_t> CAVariant::GetSignature() const
{
    std::vector<uint8_t> bytes;
    VariantBinaryCodec::WriteSignature(*this, bytes);
    return bytes;
}

std::vector<uint8_t> CAVariant::GetData() const
{
    std::vector<uint8_t> bytes;
    VariantBinaryCodec::WriteData(*this, bytes);
    return bytes;
}

std::vector<uint8_t> CAVariant::PackValues(const CAVariant& value)
{
    return value.GetData();
}

std::vector<uint8_t> CAVariant::LayoutDescriptor(const CAVariant& value)
{
    return value.GetSignature();
}

// Starts from EMPTY and lets the codec fill the value. After a failure it is cleared again, so
// that no half-built structure remains.
bool CAVariant::ReadSignature(const std::vector<uint8_t>& bytes)
{
    Clear();
    VariantBinaryCodec reader(bytes.data(), bytes.size());
    if (!reader.ReadSignature(*this, 0))
    {
        Clear();
        return false;
    }
    return true;
}

// Unlike ReadSignature, this passes the value to the codec with its present content. A failure
// leaves it EMPTY, so the earlier content is lost as well.
bool CAVariant::ReadData(const std::vector<uint8_t>& bytes)
{
    VariantBinaryCodec reader(bytes.data(), bytes.size());
    if (!reader.ReadData(*this))
    {
        Clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// JSON

bool CAVariant::ParseJSON(const std::string& text, int& errorKind, size_t& errorPosition)
{
    Clear();
    errorKind = JSON_ERROR_NONE;
    errorPosition = 0;
    if (text.empty())
    {
        return true;
    }
    JsonReader reader(text);
    if (reader.ReadValue(*this, 0))
    {
        return true;
    }
    Clear();
    errorKind = reader.NestingLimitReached() ? JSON_ERROR_NESTING : JSON_ERROR_SYNTAX;
    errorPosition = reader.Position();
    return false;
}

// Same parse, but a failure is written to the trace with -X- at the place where the reader
// stopped. For "[1 2]" that is position 3, before the 2.
bool CAVariant::FromJSON(const std::string& text)
{
    int errorKind = JSON_ERROR_NONE;
    size_t errorPosition = 0;
    if (ParseJSON(text, errorKind, errorPosition))
    {
        return true;
    }
    const std::string kindText = errorKind == JSON_ERROR_NESTING ? "nesting limit reached" : "syntax";
    TRACE_FORCE_STREAM("FromJSON failed (" + kindText + ") at (" + std::to_string(errorPosition) + ") :" +
                       text.substr(0, errorPosition) + "  -X-  " + text.substr(errorPosition));
    return false;
}

// Replaces what out held; the result is true for each kind.
bool CAVariant::ToJSON(std::string& out) const
{
    out.clear();
    JsonWriter::Append(*this, out);
    return true;
}

void CAVariant::WriteJSON(std::ostream& stream, const CAVariant& value)
{
    std::string text;
    JsonWriter::Append(value, text);
    // An unformatted write, so a field width or fill set on the stream does not affect the JSON.
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Streams the JSON form, not the form that Print writes.
std::ostream& operator<<(std::ostream& stream, const CAVariant& value)
{
    CAVariant::WriteJSON(stream, value);
    return stream;
}

// ---------------------------------------------------------------------------------------------------
// Display text

bool CAVariant::SetFromText(const GuiString& text)
{
    switch (mKind)
    {
    case VARIANT_EMPTY:
    case VARIANT_STRING:
        SetString(text.getText());
        return true;
    case VARIANT_INT:
        return TextToInt(text, mContent.intValue);
    case VARIANT_UINT:
        return TextToUnsigned(text, mContent.uintValue);
    case VARIANT_FLOAT:
        return TextToDouble(text, mContent.floatValue);
    case VARIANT_GUI_STRING:
        *mContent.guiText = text;
        return true;
    default:
        return false;
    }
}

// The dash remains for kinds without a display form, such as EMPTY, BOOLEAN and lists. Decimals,
// maxWidth and trimZeros matter for FLOAT alone.
GuiString CAVariant::ToGuiString(int decimals, unsigned maxWidth, bool trimZeros) const
{
    GuiString text("-");
    switch (mKind)
    {
    case VARIANT_INT:
        IntToText(mContent.intValue, text, 0);
        break;
    case VARIANT_UINT:
        UIntToText(mContent.uintValue, text, 0);
        break;
    case VARIANT_FLOAT:
        DoubleToText(mContent.floatValue, text, decimals, maxWidth, trimZeros);
        break;
    case VARIANT_STRING:
        text = GuiString(*mContent.text);
        break;
    case VARIANT_GUI_STRING:
        text = *mContent.guiText;
        break;
    default:
        break;
    }
    return text;
}

void ReplaceAll(const std::string& from, const std::string& to, std::string& text)
{
    // An empty pattern would match behind every replacement again and never end.
    if (from.empty())
    {
        return;
    }
    size_t position = text.find(from);
    while (position != std::string::npos)
    {
        text.replace(position, from.size(), to);
        // The search goes on behind the inserted text, so a replacement that contains the pattern
        // is not replaced again: "a" to "aa" turns "aa" into "aaaa" and ends.
        position = text.find(from, position + to.size());
    }
}

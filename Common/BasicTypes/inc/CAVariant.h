#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

class GuiString;

// The kind of a variant. Any other number is an invalid kind.
enum VariantKind : int32_t
{
    VARIANT_EMPTY = 0,
    VARIANT_NULL = 1,
    VARIANT_INT = 2,
    VARIANT_UINT = 3,
    VARIANT_FLOAT = 4,
    VARIANT_STRING = 5,
    VARIANT_GUI_STRING = 6,
    VARIANT_VECTOR = 7,
    VARIANT_OBJECT = 8,
    VARIANT_OBJECT_CONST = 9,
    VARIANT_VECTOR_CONST = 10,
    VARIANT_BOOLEAN = 11,
};

// The firmware's one dynamically typed value: a number, a text, a truth value, a list or a keyed
// record, nested to any depth. A variant owns its content and copies it deeply. Records are ordered by
// key (byte-wise), and every positional access follows that order.
//
// Read accessors answer the shared empty value (and its empty text, list and map) when the thing asked
// for is not there; those are const and never written. The writing accessors answer, when they find
// nothing, a scratch value of the calling thread that is made empty anew by every such answer. An object
// is used by one thread at a time; distinct objects may be used on any threads.
class CAVariant
{
public:
    typedef std::vector<CAVariant> Vector;
    typedef std::map<std::string, CAVariant> Object;

    // Error kinds of the JSON reader.
    static constexpr int JSON_ERROR_NONE = 0;
    static constexpr int JSON_ERROR_SYNTAX = 1;
    static constexpr int JSON_ERROR_NESTING = 2;

    CAVariant() noexcept : mKind(VARIANT_EMPTY), mContent{} {}
    CAVariant(int value);
    CAVariant(unsigned value);
    CAVariant(double value);
    CAVariant(bool value);
    CAVariant(const std::string& text);
    CAVariant(const char* text);
    CAVariant(const GuiString& text);
    CAVariant(const Vector& list);
    CAVariant(const Object& map);
    // A pointer that is not one of the adopted kinds would otherwise turn into a truth value.
    CAVariant(const void*) = delete;

    // Adopting: the value takes the heap object over and sets the caller's pointer to null. A null list
    // or map gives a new empty one; a null text or GuiString an empty one.
    CAVariant(std::string*& text);
    CAVariant(GuiString*& text);
    CAVariant(Vector*& list);
    CAVariant(Object*& map);

    // The kind with its default content.
    CAVariant(VariantKind kind);
    // A VECTOR of count elements, each of the kind with its default content.
    CAVariant(VariantKind kind, uint32_t count);
    // A VECTOR of count copies of the value.
    CAVariant(const CAVariant& value, uint32_t count);
    // Unless skip is set: the value read from the JSON text, or a VECTOR of count copies of it when
    // count is above 0.
    CAVariant(const std::string& json, bool skip, uint32_t count);

    CAVariant(const CAVariant& other);
    CAVariant(CAVariant&& other) noexcept;
    ~CAVariant();

    CAVariant& operator=(const CAVariant& other);
    CAVariant& operator=(CAVariant&& other) noexcept;
    CAVariant& operator=(int value);
    CAVariant& operator=(unsigned value);
    CAVariant& operator=(double value);
    CAVariant& operator=(const std::string& text);
    CAVariant& operator=(const char* text);
    void SetString(const std::string& text);
    void SetString(const char* text);
    void SetBool(bool value);

    // The kind with its default content; a value of that kind already keeps its content.
    void SetKind(VariantKind kind);
    void Clear();
    // Takes over the other's kind and content without copying; the other becomes EMPTY.
    void Take(CAVariant& other);
    // A record hands its map to the caller and becomes EMPTY; any other kind answers null.
    Object* ReleaseObject();

    VariantKind GetKind() const { return mKind; }
    bool IsObject() const;
    bool IsVector() const;
    bool IsString() const;
    bool IsBoolean() const;
    bool IsEmpty() const;

    bool IsConvertibleTo(VariantKind kind) const;
    int GetInt() const;
    unsigned GetUInt() const;
    double GetDouble() const;
    float GetFloat() const;
    operator int() const { return GetInt(); }
    const std::string& GetString() const;
    const GuiString& GetGuiString() const;
    const Object& GetObject() const;
    const Vector& GetVector() const;

    // Lists (VECTOR and VECTOR_CONST).
    uint32_t Size() const;
    const CAVariant& At(uint32_t index) const;
    CAVariant& At(uint32_t index);
    void PushBack(const CAVariant& value);
    // Only a plain VECTOR is resized; new elements are EMPTY.
    void Resize(uint32_t count);

    // Records (OBJECT and OBJECT_CONST), in key order.
    uint32_t MemberCount() const;
    std::string MemberKey(uint32_t index) const;
    const CAVariant& MemberValue(uint32_t index) const;
    CAVariant& MemberValue(uint32_t index);
    bool HasMember(const std::string& key) const;
    const CAVariant& Find(const std::string& key) const;
    // The member for reading and writing; a record that lacks the key gets an EMPTY member under it.
    CAVariant& operator[](const std::string& key);
    // A C text key (without it, the conversion to int would make value["key"] ambiguous).
    CAVariant& operator[](const char* key) { return (*this)[std::string(key)]; }
    // Inserts a copy; false for a non-record or a key that is present (never overwritten).
    bool SetMember(const std::string& key, const CAVariant& value);
    bool RemoveMember(const std::string& key);

    // Equality is not symmetric: the left value's kind chooses the rule.
    bool operator==(const CAVariant& other) const;
    bool operator==(int value) const;
    bool operator==(double value) const;
    bool operator==(const char* text) const;
    bool operator!=(const CAVariant& other) const { return !(*this == other); }
    bool operator!=(int value) const { return !(*this == value); }
    bool operator!=(double value) const { return !(*this == value); }
    bool operator!=(const char* text) const { return !(*this == text); }
    // Numbers of the same kind compare; anything else answers false.
    static bool Less(const CAVariant& a, const CAVariant& b);
    static bool Greater(const CAVariant& a, const CAVariant& b);

    // CRC-32 over kind and content, continued from start.
    uint32_t Checksum(uint32_t start) const;

    // Text forms for traces.
    static const char* TypeName(int32_t kind);
    const char* TypeName() const { return TypeName(mKind); }
    void Print(std::ostream& stream, bool quoteStrings) const;
    std::string ToString() const;
    // One line per leaf: type name, path and text.
    std::string Dump(const std::string& prefix) const;

    // Path lookup: the path is a JSON list of steps, each an index (a number convertible to UINT) or a
    // key (a string). Any step that does not resolve answers the shared empty value.
    const CAVariant& Lookup(const std::string& path) const;
    // Copies the value found at the path into out when it is convertible to kind.
    bool GetByPath(CAVariant& out, VariantKind kind, const std::string& path) const;

    // Binary encoding: the structure (signature) and the leaf values (data).
    std::vector<uint8_t> GetSignature() const;
    std::vector<uint8_t> GetData() const;
    bool ReadSignature(const std::vector<uint8_t>& bytes);
    bool ReadData(const std::vector<uint8_t>& bytes);
    // The values of the variant alone, in order (lists and records element by element, without the
    // keys): the data form above. A raw-data point carries a variant this way.
    static std::vector<uint8_t> PackValues(const CAVariant& value);
    // What the packed values mean: a code per value kind (0 empty, 1 int, 2 uint, 3 float, 4 text,
    // 5 and 6 lists) with the member keys of records, the signature form above. Two variants whose
    // descriptors are byte-equal pack their values alike.
    static std::vector<uint8_t> LayoutDescriptor(const CAVariant& value);

    // JSON text.
    bool ParseJSON(const std::string& text, int& errorKind, size_t& errorPosition);
    bool FromJSON(const std::string& text);
    bool ToJSON(std::string& out) const;
    static void WriteJSON(std::ostream& stream, const CAVariant& value);

    // Display text by kind.
    bool SetFromText(const GuiString& text);
    GuiString ToGuiString(int decimals, unsigned maxWidth, bool trimZeros) const;

    // The program-wide empty value.
    static const CAVariant& SharedEmpty();

private:
    friend class VariantBinaryCodec;

    union Content
    {
        int32_t intValue;
        uint32_t uintValue;
        double floatValue;
        uint8_t boolValue;
        std::string* text;
        GuiString* guiText;
        Vector* list;
        Object* map;
    };

    static bool IsNumber(int32_t kind);
    static bool IsListKind(int32_t kind);
    static bool IsRecordKind(int32_t kind);
    // Content of the kind made as a deep copy of source's content.
    static Content CopyContent(const CAVariant& source);
    static Content DefaultContent(int32_t kind);
    static void FreeContent(int32_t kind, Content& content);
    // The calling thread's scratch value, made EMPTY: the answer of writing accessors that find nothing.
    static CAVariant& NotFound();

    void Assign(int32_t kind, Content content);

    VariantKind mKind;
    Content mContent;
};

// Writes the value's JSON text.
std::ostream& operator<<(std::ostream& stream, const CAVariant& value);

// Replaces every occurrence of from in text by to, searching on behind each inserted replacement.
void ReplaceAll(const std::string& from, const std::string& to, std::string& text);

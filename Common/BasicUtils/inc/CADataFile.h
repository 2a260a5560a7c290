#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CAVariant;
class FileReplacement;
struct DataFileHeader;

// A data file: a small text file of nested, XML-like elements with attributes, written and read whole
// through one object. Written files begin with the version element DF_VER_INFO and may carry the header
// element DFHeader (version, comment, key and change history); the user's elements follow, each
// attribute value escaped, variant values in a compact text form. A file may be stored enciphered as a
// whole (AES-256, ECB, PKCS#7 padding); the reader recognises that form by itself, and refuses a file
// that does not decipher into a plain data file (damaged, or enciphered with another key).
//
// Reading loads the whole file into memory and scans it: elements are found by name below the current
// element, attributes by name in an element's attribute text. Writing collects the text and puts it
// into the file when the object is destroyed: into a temporary file beside the target, which then
// replaces the target by a rename, so that the target is always either the old or the new file.
//
// Used by one thread; not copied.
class CADataFile
{
public:
    enum Mode : int32_t
    {
        MODE_READ = 0,             // read, with the version check
        MODE_READ_NO_VERSION = 1,  // read without the version check
        MODE_WRITE = 2,
    };

    enum ErrorFlag : uint32_t
    {
        ERROR_NOT_FOUND = 0x1,  // an element, attribute or closing ">" was not found
        ERROR_END_TAG = 0x2,    // an end tag was not found (always with ERROR_NOT_FOUND)
        ERROR_VERSION = 0x4,    // the version check failed
        ERROR_DECIPHER = 0x8,   // the content could not be deciphered
    };

    // Opens the file of the file-system layer (per-core path) when drive is not 0 and path is not
    // empty; a reading mode loads it at once and closes it.
    CADataFile(int32_t drive, const std::string& path, int32_t mode);
    // In MODE_WRITE puts the written text into the file (enciphered when so set), unless close did.
    virtual ~CADataFile();
    CADataFile(const CADataFile&) = delete;
    CADataFile& operator=(const CADataFile&) = delete;

    bool isValid() const { return valid; }
    // The whole text read (deciphered when it was enciphered); empty in MODE_WRITE.
    const std::string& getContent() const { return content; }
    bool isEnciphered() const { return enciphered; }
    uint32_t getErrorFlags() const { return errorFlags; }
    // In MODE_WRITE: the file is to be written enciphered (true); false in the reading modes.
    bool setEnciphered();
    // In MODE_WRITE puts the written text into the file now: true when it is stored there whole (else the
    // file is unchanged). False in the reading modes and once closed; nothing is written afterwards.
    bool close();

    // ---- Reading ----

    // Finds the next child of the current element by name and enters it; attributes := its attribute text.
    bool findElement(const std::string& name, std::string& attributes);
    // findElement from the start of the file; a found element is entered and left again at once, and the
    // reading position is put back where it was.
    bool findElementFromStart(const std::string& name, std::string& attributes);
    // Leaves the current element, which must have that name.
    bool leaveElement(const std::string& name);

    // The unescaped value of the attribute name in the attribute text; value := defaultValue, error
    // bit 0 and false when the attribute is not there.
    bool getAttribute(const std::string& attributes, const std::string& name, std::string& value,
                      const std::string& defaultValue);
    bool getIntAttribute(const std::string& attributes, const std::string& name, int32_t& value,
                         int32_t defaultValue);
    bool getUIntAttribute(const std::string& attributes, const std::string& name, uint32_t& value,
                          uint32_t defaultValue);
    bool getDoubleAttribute(const std::string& attributes, const std::string& name, double& value,
                            double defaultValue);
    bool getVariantAttribute(const std::string& attributes, const std::string& name, CAVariant& value,
                             const CAVariant& defaultValue);
    // The text from the reading position to the next "<" inside the open current element.
    bool readText(std::string& text);
    bool readHeader(DataFileHeader& header);

    // ---- Writing (MODE_WRITE) ----

    void beginElement(const std::string& name);
    void endElement(const std::string& name);
    void putIntAttribute(const std::string& name, int32_t value);
    void putUIntAttribute(const std::string& name, uint32_t value);
    void putDoubleAttribute(const std::string& name, double value);
    void putAttribute(const std::string& name, const std::string& text);
    void putVariantAttribute(const std::string& name, const CAVariant& value);
    void writeHeader(const DataFileHeader& header);

    // ---- Whole files (each works on a copy on the RAM drive, removed afterwards) ----

    // Writes the file anew with the header in place of its old one; the rest stays unchanged, and an
    // enciphered file stays enciphered. False when the copy or the file could not be opened.
    static bool replaceHeader(int32_t drive, const std::string& path, const DataFileHeader& header);
    // Enciphers the file (storing key in its header) or deciphers it (key must equal the header's key),
    // adding a history entry (user, text, now) when user is not empty.
    static bool setProtection(int32_t drive, const std::string& path, bool encipher, const std::string& key,
                              const std::string& user, const std::string& text);
    // key := the header's key; answers whether the file is enciphered, and true for a file that is not
    // valid (with a forced trace line saying so).
    static bool readKey(int32_t drive, const std::string& path, std::string& key);

private:
    static constexpr size_t NO_POSITION = static_cast<size_t>(-1);

    struct Element
    {
        std::string name;
        bool open;
    };

    // The element state that a search may change.
    struct ReadState
    {
        size_t cursor;
        Element current;
        std::vector<Element> stack;
    };

    bool mayRead() const;
    bool mayWrite() const;
    void load();
    bool loadEnciphered(const std::vector<uint8_t>& first);
    void traceContent() const;
    // Writes the text into the file and puts the file in place of the target; false when anything failed.
    bool storeOutput();
    // The content after the header element (after the version element when there is none), without the
    // line feeds that directly follow.
    std::string bodyAfterHeader();
    void putRawAttribute(const std::string& name, const std::string& text);
    void popElement();
    ReadState saveState() const;
    void restoreState(ReadState&& state);
    // Copies the file to a temporary file on the RAM drive; its path, or empty when the copy failed.
    static std::string copyToRam(int32_t drive, const std::string& path);
    // Writes the header and the copy's body into the file; false when the file cannot be opened.
    static bool rewrite(int32_t drive, const std::string& path, const DataFileHeader& header, CADataFile& copy,
                        bool encipher);

    std::string indent;
    std::string output;
    std::string content;
    size_t cursor;
    int32_t mode;
    uint32_t errorFlags;
    bool enciphered;
    bool valid;
    FILE* file;
    // The file being written, in MODE_WRITE.
    std::unique_ptr<FileReplacement> replacement;
    int32_t drive;
    std::string path;
    Element current;
    std::vector<Element> stack;
};

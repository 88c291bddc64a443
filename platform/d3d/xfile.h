// The reader of .x model files: text ("txt "), binary ("bin ") and their
// MSZIP-compressed forms ("tzip", "bzip"), with 32- or 64-bit floats.
//
// A file is a list of templates and data objects. `XDocument::Parse` reads the
// templates (the standard ones are known beforehand, others are declared by the
// file or given by the caller as text) and turns every data object into an
// `XObject`: its template, its own name, its member values as one flat list
// (numbers and strings in file order), its child objects and its references to
// named objects. Readers of a known template walk the values with `XValueReader`;
// `XObject::PackedData` lays the values out as the template declares them
// (32-bit integers and floats, strings as zero-terminated texts), for data objects
// of the caller's own.
//
// Everything read from the file is outside input: counts, lengths, list sizes and
// nesting depth are checked against what is really there and against fixed
// limits; a bad file gives false and a one-line reason, never a partial document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::d3d {

struct XGuid {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};
    bool operator==(const XGuid& o) const;
    bool operator<(const XGuid& o) const;
    // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}; false when the text is not one.
    static bool FromText(const std::string& text, XGuid* out);
};

// One member of a template: a primitive type or another template, maybe an array
// whose dimensions are constants or earlier members.
struct XTemplateMember {
    enum class Type : uint8_t { Word, Dword, Float, Double, Char, Uchar, Sword, Sdword, String, Template };
    Type type = Type::Dword;
    std::string template_name;  // Type::Template
    std::string name;
    struct Dimension {
        uint32_t constant = 0;
        std::string member;  // empty: constant
    };
    std::vector<Dimension> dimensions;  // empty: not an array
};

struct XTemplate {
    std::string name;
    XGuid guid;
    std::vector<XTemplateMember> members;
    bool open = false;                    // any child object allowed
    std::vector<std::string> restricted;  // child templates allowed (empty and not open: none)
};

struct XValue {
    enum class Kind : uint8_t { Integer, Float, String };
    Kind kind = Kind::Integer;
    double number = 0;    // integers and floats (32-bit values convert exactly)
    uint32_t string = 0;  // index into the document's strings
};

class XDocument;

class XObject {
public:
    const std::string& template_name() const { return template_name_; }
    const XGuid& template_guid() const { return template_guid_; }
    const std::string& name() const { return name_; }
    const std::vector<XValue>& values() const { return values_; }
    const std::vector<std::unique_ptr<XObject>>& children() const { return children_; }
    // Referenced objects (resolved by name, else by id); null where no object has it.
    const std::vector<const XObject*>& references() const { return references_; }
    // The names (or ids, where the name is empty) the references were written with.
    const std::vector<std::pair<std::string, XGuid>>& reference_names() const { return reference_names_; }
    const XDocument& document() const { return *document_; }

    // The values laid out by the template: integers of their width, floats as
    // 32-bit, strings as zero-terminated texts. False when the template is unknown
    // or the values do not fit it.
    bool PackedData(std::vector<uint8_t>* out) const;

private:
    friend class XParser;
    std::string template_name_;
    XGuid template_guid_;
    std::string name_;
    XGuid id_;
    bool has_id_ = false;
    std::vector<XValue> values_;
    std::vector<std::unique_ptr<XObject>> children_;
    std::vector<const XObject*> references_;
    std::vector<std::pair<std::string, XGuid>> reference_names_;
    const XDocument* document_ = nullptr;
};

class XDocument {
public:
    // Fixed limits on what a file may hold.
    static constexpr size_t kMaxDepth = 64;             // nested data objects
    static constexpr size_t kMaxObjects = 1u << 20;     // data objects in all
    static constexpr size_t kMaxInflated = 256u << 20;  // bytes of a decompressed file
    static constexpr size_t kMaxTemplates = 4096;

    // Parses a whole file. `extra_templates` are template declarations in text
    // form ("xof 0303txt 0032" headers are allowed), known before the file's own.
    // On failure `error` (may be null) receives the reason and the document is empty.
    bool Parse(const void* bytes, size_t size, const std::vector<std::string>& extra_templates,
               std::string* error);

    const std::vector<std::unique_ptr<XObject>>& objects() const { return objects_; }
    const std::string& string(uint32_t index) const { return strings_[index]; }
    // By name, else null.
    const XTemplate* FindTemplate(const std::string& name) const;
    // True when the file was binary (after decompression).
    bool binary() const { return binary_; }
    unsigned float_bits() const { return float_bits_; }

private:
    friend class XParser;
    void Clear();
    std::vector<std::unique_ptr<XObject>> objects_;
    std::vector<std::string> strings_;
    std::map<std::string, XTemplate> templates_;
    bool binary_ = false;
    unsigned float_bits_ = 32;
};

// Walks an object's values in order; every read checks the kind and what is left.
class XValueReader {
public:
    explicit XValueReader(const XObject& object) : object_(object) {}
    bool Uint(uint32_t* out);
    bool Float(float* out);
    bool String(std::string* out);
    size_t left() const { return object_.values().size() - next_; }
    // A count that must leave at least `per_item` values per item.
    bool Count(uint32_t per_item, uint32_t* out);

private:
    const XObject& object_;
    size_t next_ = 0;
};

// Writers of .x files, used by tests, tools and benchmarks to make files: the
// compressed form of a plain file's bytes (its header's format becomes "tzip" or
// "bzip"). Empty when the input is not a plain text or binary file.
std::vector<uint8_t> CompressXFile(const std::vector<uint8_t>& plain);

}  // namespace platform::d3d

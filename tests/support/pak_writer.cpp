/*
 * Keeps a tree of named nodes built from backslash-separated paths and serialises it on demand.
 * File and Folder go through Make, which creates what is missing; the calls that alter one entry
 * go through Find and throw std::logic_error when it is absent, so an entry has to be added first.
 * Overrides sit in optionals beside the real data, and Emit and Bytes use them or compute the true
 * value. Bytes leaves the writer unchanged, so it can be altered and serialised again.
 */
#include "tests/support/pak_writer.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {
namespace {

constexpr uint32_t kAttributeFolder = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
// A block of type 3 (reserved), which every inflater rejects at once.
const std::string kGarbage(16, '\xff');

// Appends the low `bytes` bytes of the value, least significant first: Put(out, 0x0102, 4) adds 02
// 01 00 00. At most 8, since a shift by 64 is undefined.
void Put(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        unsigned char u = static_cast<unsigned char>(c);
        if (((u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC)) && i + 1 < path.size()) {
            // A Shift-JIS pair: its trail byte may be a backslash that separates nothing.
            part.push_back(c);
            // Taking the trail byte here moves the loop past it, so the pair 0x83 0x5C stays
            // inside one name. A lead byte that ends the path has no partner and is handled as a
            // plain character.
            part.push_back(path[++i]);
        } else if (c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    // The last part is pushed even when empty: "a\" gives "a" and "", and an empty path gives one
    // empty part.
    parts.push_back(part);
    return parts;
}

}  // namespace

std::string RawDeflate(const std::string& bytes, int level) {
    z_stream s{};
    // The negative window size tells zlib to write neither header nor checksum; a reader has to
    // inflate with a negative size too.
    if (deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // With room for the worst case, a single Z_FINISH call completes the stream, so no output loop
    // is needed.
    std::string out(deflateBound(&s, bytes.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(bytes.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    int ret = deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    // Checked only after deflateEnd, so the stream's memory is released before the throw.
    if (ret != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

// The result points into a children vector. A later Make that adds a sibling may move the nodes,
// so use the pointer at once and don't keep it.
PakWriter::Node* PakWriter::Find(const std::string& path) {
    Node* node = &root_;
    for (const std::string& part : Split(path)) {
        Node* next = nullptr;
        for (Node& child : node->children)
            if (child.name == part) next = &child;
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

// Walks down from the root and adds each missing part. New nodes, parents included, get
// `write_time`; nodes already there keep their time and folder flag. On an empty tree, "a\b.txt"
// makes folder "a" and file "b.txt" with the same time.
PakWriter::Node& PakWriter::Make(const std::string& path, bool folder, uint64_t write_time) {
    std::vector<std::string> parts = Split(path);
    Node* node = &root_;
    for (size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        Node* next = nullptr;
        for (Node& child : node->children)
            if (child.name == parts[i]) next = &child;
        if (!next) {
            node->children.emplace_back(parts[i], !last || folder);
            // Fetched after the insertion, which may have moved the siblings. `node` itself lives
            // in its parent's vector and stays put.
            next = &node->children.back();
            next->write_time = write_time;
        }
        node = next;
    }
    return *node;
}

PakWriter& PakWriter::File(const std::string& path, const std::string& bytes, uint64_t write_time) {
    Node& node = Make(path, false, write_time);
    node.folder = false;
    node.data = bytes;
    node.write_time = write_time;
    node.packed.reset();
    node.size.reset();
    return *this;
}

PakWriter& PakWriter::Folder(const std::string& path, uint64_t write_time) {
    Make(path, true, write_time);
    return *this;
}

namespace {
// A template because PakWriter::Node is private: deduction supplies the type that this free
// function could not name.
template <typename NodeT>
NodeT& Existing(NodeT* node, const std::string& path) {
    if (!node) throw std::logic_error("no archive entry " + path);
    return *node;
}
}  // namespace

PakWriter& PakWriter::MemberPacked(const std::string& path, const std::string& packed) {
    Existing(Find(path), path).packed = packed;
    return *this;
}

PakWriter& PakWriter::CorruptMember(const std::string& path) {
    return MemberPacked(path, kGarbage);
}

PakWriter& PakWriter::TruncateMember(const std::string& path, size_t keep) {
    Node& node = Existing(Find(path), path);
    // Packs the data as it is now; a `keep` beyond the packed length cuts nothing. The entry
    // records the shortened packed size, while its size and check value still describe the whole
    // data.
    node.packed = RawDeflate(node.data).substr(0, keep);
    return *this;
}

PakWriter& PakWriter::MemberSize(const std::string& path, uint64_t size) {
    Existing(Find(path), path).size = size;
    return *this;
}

PakWriter& PakWriter::ChildCount(const std::string& path, uint32_t count) {
    Existing(Find(path), path).child_count = count;
    return *this;
}

PakWriter& PakWriter::Magic(const std::string& four_bytes) {
    magic_ = four_bytes;
    // Pads with NULs or cuts to exactly four bytes, so the header fields behind it keep their
    // offsets.
    magic_.resize(4, '\0');
    return *this;
}

PakWriter& PakWriter::Version(uint16_t version) {
    version_ = version;
    return *this;
}
PakWriter& PakWriter::TopCount(uint32_t count) {
    top_count_ = count;
    return *this;
}
PakWriter& PakWriter::IndexSize(uint32_t size) {
    index_size_ = size;
    return *this;
}
PakWriter& PakWriter::PackedIndexSize(uint32_t size) {
    packed_index_size_ = size;
    return *this;
}
PakWriter& PakWriter::CorruptIndex() {
    corrupt_index_ = true;
    return *this;
}
PakWriter& PakWriter::CutIndex(size_t bytes) {
    cut_index_ = bytes;
    return *this;
}

PakWriter& PakWriter::MemberCheck(const std::string& path, uint32_t check) {
    Existing(Find(path), path).check = check;
    return *this;
}

PakWriter& PakWriter::RawIndex(const std::string& index, uint32_t top_count, const std::string& members) {
    // Bytes then skips the node tree, but CutIndex and CorruptIndex still act on this index. The
    // count shares its field with TopCount, so the later call wins.
    raw_index_ = index;
    raw_members_ = members;
    top_count_ = top_count;
    return *this;
}

std::string PakWriter::Entry(const std::string& name, bool folder, uint64_t size, uint64_t offset,
                             uint32_t packed, uint64_t write_time, uint32_t check) {
    std::string out;
    Put(out, offset, 8);
    Put(out, size, 8);
    Put(out, packed, 4);
    Put(out, check, 4);
    Put(out, folder ? kAttributeFolder : kAttributeArchive, 4);
    // The three times are one tick apart, so a reader that takes the wrong field gets a different
    // value. A write time below 2 wraps around.
    Put(out, write_time - 2, 8);  // creation
    Put(out, write_time - 1, 8);  // last access
    Put(out, write_time, 8);
    out += name;
    out.push_back('\0');
    return out;
}

// Writes a node's entry and then its whole subtree, so a folder's children follow it directly and
// its child count tells how many there are. Folders record offset 0 and packed size 0.
void PakWriter::Emit(const Node& node, std::string& index, std::string& members) const {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t check = 0;
    std::string packed;
    if (node.folder) {
        size = node.child_count.value_or(static_cast<uint32_t>(node.children.size()));
    } else {
        packed = node.packed ? *node.packed : RawDeflate(node.data);
        size = node.size.value_or(node.data.size());
        // Offsets count from the start of the member data, not of the archive: if the first member
        // packs to 20 bytes, the second has offset 20.
        offset = members.size();
        members += packed;
        // Computed from the unpacked data, so replaced or shortened packed bytes leave it
        // unchanged.
        check = node.check.value_or(static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(node.data.data()), static_cast<uInt>(node.data.size()))));
    }
    index += Entry(node.name, node.folder, size, offset, static_cast<uint32_t>(packed.size()),
                   node.write_time, check);
    for (const Node& child : node.children) Emit(child, index, members);
}

std::string PakWriter::Bytes() const {
    std::string index;
    std::string members;
    if (raw_index_) {
        index = *raw_index_;
        members = raw_members_;
    } else {
        // The root gets no entry of its own; its child count goes into the header instead.
        for (const Node& child : root_.children) Emit(child, index, members);
    }
    // The minimum keeps the subtraction from wrapping: cutting 100 bytes from a 60-byte index
    // leaves it empty.
    index.resize(index.size() - std::min(cut_index_, index.size()));
    std::string packed_index = corrupt_index_ ? kGarbage : RawDeflate(index);

    std::string out = magic_;
    // The fixed part is 4 + 2 + 4 + 2 + 4 = 16 bytes, followed by six 4-byte fields, which puts
    // the index at 40.
    Put(out, 16, 2);  // H
    Put(out, 0, 4);
    Put(out, version_, 2);
    Put(out, 0, 4);
    Put(out, 24, 4);  // X
    Put(out, 0, 4);
    Put(out, top_count_.value_or(static_cast<uint32_t>(root_.children.size())), 4);
    Put(out, index_size_.value_or(static_cast<uint32_t>(index.size())), 4);
    Put(out, packed_index_size_.value_or(static_cast<uint32_t>(packed_index.size())), 4);
    Put(out, 0, 4);
    out += packed_index;
    out += members;
    return out;
}

bool PakWriter::WriteTo(const std::string& file_path) const {
    std::filesystem::path p(file_path);
    std::error_code ec;
    // An error here is not reported by itself: the file then fails to open and the result is
    // false.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    std::string bytes = Bytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace testing_support

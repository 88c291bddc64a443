// Writes "*.pak" archives for tests and benchmarks.
//
// PakWriter lays an archive out the way the reader expects it: the 16-byte header
// "PAK\0" with H = 16, the 24-byte block at 16 with X = 24, the raw-deflated index
// at byte 40 and the raw-deflated members right after it. Paths use '\' and name
// Shift-JIS components; parent folders are made on first use and entries keep the
// order in which they were added. Every file member's entry carries the CRC-32 of
// its bytes as the check value. Besides sound archives it writes damaged ones:
// wrong magic or version, broken or truncated index and members, child and
// top-level counts that overrun, a last name without its NUL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Raw deflate (no zlib or gzip wrapper) of `bytes`.
std::string RawDeflate(const std::string& bytes, int level = 6);

class PakWriter {
public:
    // A file time (100 ns ticks since 1601) for entries given none.
    static constexpr uint64_t kDefaultTime = 0x01D5000000000000ull;

    // A file member at `path`; an existing member of that path is replaced.
    PakWriter& File(const std::string& path, const std::string& bytes, uint64_t write_time = kDefaultTime);
    // A folder (with its parents); harmless when it exists.
    PakWriter& Folder(const std::string& path, uint64_t write_time = kDefaultTime);

    // Damage to one member, which must exist.
    // Its packed bytes become `packed` as given (e.g. empty for packed size 0).
    PakWriter& MemberPacked(const std::string& path, const std::string& packed);
    // Its packed bytes are garbage that zlib rejects.
    PakWriter& CorruptMember(const std::string& path);
    // Only the first `keep` packed bytes are stored.
    PakWriter& TruncateMember(const std::string& path, size_t keep);
    // The recorded size differs from the data's.
    PakWriter& MemberSize(const std::string& path, uint64_t size);
    // The check value recorded for a member (the CRC-32 of its bytes by default).
    PakWriter& MemberCheck(const std::string& path, uint32_t check);
    // The child count recorded for a folder.
    PakWriter& ChildCount(const std::string& path, uint32_t count);

    // Damage to the archive as a whole.
    PakWriter& Magic(const std::string& four_bytes);
    PakWriter& Version(uint16_t version);
    PakWriter& TopCount(uint32_t count);        // R
    PakWriter& IndexSize(uint32_t size);        // U as recorded
    PakWriter& PackedIndexSize(uint32_t size);  // P as recorded
    PakWriter& CorruptIndex();                  // garbage in place of the packed index
    // Drops the last `bytes` bytes of the index before it is packed (1 removes the
    // last name's NUL); U is the shortened length.
    PakWriter& CutIndex(size_t bytes);

    // Replaces the whole index (before packing) and the member data with bytes made
    // by hand, e.g. from Entry; the top-level count is R.
    PakWriter& RawIndex(const std::string& index, uint32_t top_count, const std::string& members = "");
    // One index entry: the 52 fixed bytes and the NUL-terminated name. For folders
    // `size` is the child count.
    static std::string Entry(const std::string& name, bool folder, uint64_t size, uint64_t offset = 0,
                             uint32_t packed = 0, uint64_t write_time = kDefaultTime, uint32_t check = 0);

    // The archive's bytes.
    std::string Bytes() const;
    // Writes the archive to a file (folders made as needed); false on failure.
    bool WriteTo(const std::string& file_path) const;

private:
    struct Node {
        Node(std::string n, bool is_folder) : name(std::move(n)), folder(is_folder) {}
        std::string name;
        bool folder = false;
        std::string data;
        uint64_t write_time = kDefaultTime;
        std::optional<std::string> packed;
        std::optional<uint64_t> size;
        std::optional<uint32_t> child_count;
        std::optional<uint32_t> check;
        std::vector<Node> children;
    };
    Node* Find(const std::string& path);
    Node& Make(const std::string& path, bool folder, uint64_t write_time);
    void Emit(const Node& node, std::string& index, std::string& members) const;

    Node root_{"", true};
    std::string magic_{"PAK\0", 4};
    uint16_t version_ = 0;
    std::optional<uint32_t> top_count_;
    std::optional<uint32_t> index_size_;
    std::optional<uint32_t> packed_index_size_;
    bool corrupt_index_ = false;
    size_t cut_index_ = 0;
    std::optional<std::string> raw_index_;
    std::string raw_members_;
};

}  // namespace testing_support

// The current user's registry as one text file per key.
//
// File format (one value per line; lines starting with ';' or '#' are comments):
//
//   "name"=dword:0000000a            a kRegDword value of 4 bytes, in hexadecimal
//   "name"=qword:00000000000000ff    a kRegQword value of 8 bytes, in hexadecimal
//   "name"=sz:"text"                 a kRegSz value whose bytes are the text and one NUL
//   "name"=hex(3):01,02,ff           any other value: its type in hexadecimal, then its bytes
//   @=dword:00000064                 the key's unnamed default value (any type), as the
//                                    system's own exported keys write it
//
// Inside quotes, '"', '\' and every byte below 0x20 or from 0x7f up is written as
// \xNN, so that names and texts in any code page round-trip byte for byte. A line
// that does not read in this form is skipped.
#include "platform/os/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <utility>

#include "platform/os/debug_output.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"

namespace platform::os {
namespace {

constexpr char kHeader[] = "; settings key: one value per line, see the registry layer for the format\n";

std::mutex g_registry_mutex;

struct NamedValue {
    std::string name;
    RegistryValue value;
};
using Values = std::vector<NamedValue>;

// ASCII case folding that leaves the byte after a Shift-JIS lead byte alone, since
// trail bytes include the ASCII letters.
std::string FoldCase(const std::string& name) {
    std::string folded = name;
    for (size_t i = 0; i < folded.size(); ++i) {
        auto c = static_cast<unsigned char>(folded[i]);
        if (IsShiftJisLeadByte(c))
            ++i;
        else if (c >= 'a' && c <= 'z')
            folded[i] = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}

Values::iterator FindValue(Values& values, const std::string& name) {
    const std::string folded = FoldCase(name);
    for (auto it = values.begin(); it != values.end(); ++it)
        if (FoldCase(it->name) == folded) return it;
    return values.end();
}

// --- writing ---

void AppendQuoted(std::string& out, const std::string& bytes) {
    out += '"';
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    out += '"';
}

uint64_t LittleEndian(const std::vector<uint8_t>& data) {
    uint64_t value = 0;
    for (size_t i = data.size(); i-- > 0;) value = (value << 8) | data[i];
    return value;
}

std::string FormatLine(const NamedValue& entry) {
    std::string line;
    if (entry.name.empty())
        line += '@';
    else
        AppendQuoted(line, entry.name);
    line += '=';
    const RegistryValue& v = entry.value;
    char number[32];
    if (v.type == kRegDword && v.data.size() == 4) {
        std::snprintf(number, sizeof number, "dword:%08llx",
                      static_cast<unsigned long long>(LittleEndian(v.data)));
        line += number;
    } else if (v.type == kRegQword && v.data.size() == 8) {
        std::snprintf(number, sizeof number, "qword:%016llx",
                      static_cast<unsigned long long>(LittleEndian(v.data)));
        line += number;
    } else if (v.type == kRegSz && !v.data.empty() && v.data.back() == 0) {
        line += "sz:";
        AppendQuoted(line, std::string(v.data.begin(), v.data.end() - 1));
    } else {
        std::snprintf(number, sizeof number, "hex(%x):", v.type);
        line += number;
        for (size_t i = 0; i < v.data.size(); ++i) {
            std::snprintf(number, sizeof number, i ? ",%02x" : "%02x", v.data[i]);
            line += number;
        }
    }
    line += '\n';
    return line;
}

// --- reading ---

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at `pos`, leaving `pos` after its closing quote.
bool ParseQuoted(const std::string& line, size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos + 3 >= line.size() || line[pos + 1] != 'x') return false;
        int high = HexDigit(line[pos + 2]);
        int low = HexDigit(line[pos + 3]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        pos += 3;
    }
    return false;  // no closing quote
}

// Reads exactly the hexadecimal number that fills `text`, of at most `max_digits`.
bool ParseHex(const std::string& text, size_t max_digits, uint64_t& value) {
    if (text.empty() || text.size() > max_digits) return false;
    value = 0;
    for (char c : text) {
        int digit = HexDigit(c);
        if (digit < 0) return false;
        value = (value << 4) | static_cast<uint64_t>(digit);
    }
    return true;
}

std::vector<uint8_t> LittleEndianBytes(uint64_t value, size_t size) {
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(value & 0xff);
        value >>= 8;
    }
    return bytes;
}

bool StartsWith(const std::string& text, size_t pos, const char* prefix) {
    return text.compare(pos, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool ParseLine(const std::string& line, NamedValue& entry) {
    size_t pos = 0;
    if (StartsWith(line, pos, "@=")) {
        entry.name.clear();
        ++pos;
    } else if (!ParseQuoted(line, pos, entry.name) || pos >= line.size() || line[pos] != '=') {
        return false;
    }
    ++pos;
    RegistryValue& v = entry.value;
    uint64_t number = 0;
    if (StartsWith(line, pos, "dword:")) {
        if (!ParseHex(line.substr(pos + 6), 8, number)) return false;
        v = {kRegDword, LittleEndianBytes(number, 4)};
        return true;
    }
    if (StartsWith(line, pos, "qword:")) {
        if (!ParseHex(line.substr(pos + 6), 16, number)) return false;
        v = {kRegQword, LittleEndianBytes(number, 8)};
        return true;
    }
    if (StartsWith(line, pos, "sz:")) {
        pos += 3;
        std::string text;
        if (!ParseQuoted(line, pos, text) || pos != line.size()) return false;
        v = {kRegSz, std::vector<uint8_t>(text.begin(), text.end())};
        v.data.push_back(0);
        return true;
    }
    if (!StartsWith(line, pos, "hex(")) return false;
    pos += 4;
    size_t close = line.find("):", pos);
    if (close == std::string::npos || !ParseHex(line.substr(pos, close - pos), 8, number)) return false;
    v = {static_cast<uint32_t>(number), {}};
    pos = close + 2;
    while (pos < line.size()) {
        size_t comma = line.find(',', pos);
        std::string byte = line.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        uint64_t b = 0;
        if (!ParseHex(byte, 2, b)) return false;
        v.data.push_back(static_cast<uint8_t>(b));
        if (comma == std::string::npos) break;
        pos = comma + 1;
        if (pos == line.size()) return false;  // a trailing comma
    }
    return true;
}

// What a key's file holds: its values, and the lines that could not be read, which
// a rewrite keeps as they were (a failed read never costs a setting for good).
struct KeyContent {
    Values values;
    std::vector<std::string> damaged;
};

enum class load_t { read, missing, unreadable };

// Loads a key's values; `missing` when there is no file, `unreadable` when there
// is one that cannot be read (which must not be written over).
load_t LoadKey(const std::string& file, KeyContent& key) {
    Values& values = key.values;
    values.clear();
    key.damaged.clear();
    FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
        if (errno == ENOENT || errno == ENOTDIR) return load_t::missing;
        DebugOutput(("registry: cannot read " + file + ": " + std::strerror(errno) + "\n").c_str());
        return load_t::unreadable;
    }
    std::string content;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) content.append(buffer, n);
    const bool ok = !std::ferror(in);
    std::fclose(in);
    if (!ok) {
        DebugOutput(("registry: cannot read " + file + "\n").c_str());
        return load_t::unreadable;
    }

    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        NamedValue entry;
        if (!ParseLine(line, entry)) {
            DebugOutput(("registry: skipped a damaged line in " + file + "\n").c_str());
            key.damaged.push_back(std::move(line));
            continue;
        }
        // A name given twice keeps its last value.
        if (auto it = FindValue(values, entry.name); it != values.end())
            it->value = std::move(entry.value);
        else
            values.push_back(std::move(entry));
    }
    return load_t::read;
}

bool WriteAllTo(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Replaces the key's file with `values`: a temporary file in the same folder is
// written and synced, then renamed over it, so a crash leaves the old or the new file.
bool SaveKey(const std::string& file, const KeyContent& key) {
    std::string text = kHeader;
    for (const auto& entry : key.values) text += FormatLine(entry);
    for (const auto& line : key.damaged) text += line + "\r\n";

    const std::string folder = file.substr(0, file.find_last_of('/') + 1);
    if (!CreateFolders(folder)) return false;
    std::string temp = file + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        DebugOutput(("registry: cannot write " + file + "\n").c_str());
        return false;
    }
    bool ok = WriteAllTo(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        DebugOutput(("registry: cannot write " + file + "\n").c_str());
        return false;
    }
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// Some settings are asked for every frame while they do not exist (a read that
// fails is tried again at the next call), and finding that a key is missing costs
// a walk of its path and a listing of its folder, since names ignore case. A miss
// is remembered with its folder's identity and times and believed while they stay
// the same: a file created, renamed or removed there changes the folder's
// modification time. Callers hold g_registry_mutex.
struct missing_key_t {
    std::string folder;
    struct stat seen {};
};
std::map<std::string, missing_key_t> g_missing_keys;  // by settings folder and key path

std::string MissingKeyIndex(const std::string& key_path) {
    return ConfigFolder() + '\n' + key_path;
}

bool SameFolder(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool KnownMissing(const std::string& key_path) {
    const auto it = g_missing_keys.find(MissingKeyIndex(key_path));
    if (it == g_missing_keys.end()) return false;
    struct stat now;
    if (stat(it->second.folder.c_str(), &now) == 0 && SameFolder(now, it->second.seen)) return true;
    g_missing_keys.erase(it);
    return false;
}

// `file` is the key's file, just found missing.
void RememberMissing(const std::string& key_path, const std::string& file) {
    missing_key_t miss{file.substr(0, file.find_last_of('/')), {}};
    timespec clock{};
    if (miss.folder.empty() || clock_gettime(CLOCK_REALTIME, &clock) != 0 ||
        stat(miss.folder.c_str(), &miss.seen) != 0 || !S_ISDIR(miss.seen.st_mode))
        return;
    // A change after this moment must leave a later time. File times lag the clock
    // by up to a tick, and some file systems keep only whole seconds (or two): their
    // times carry no nanoseconds.
    const int64_t settled = miss.seen.st_mtim.tv_nsec != 0 ? 100'000'000 : 3'000'000'000;
    if (Nanoseconds(miss.seen.st_mtim) > Nanoseconds(clock) - settled) return;
    // Looked up again between two equal looks at the folder, so that a file made
    // while the first lookup ran is not remembered as missing.
    struct stat st, after;
    if (RegistryKeyFile(key_path) != file || stat(file.c_str(), &st) == 0 || errno != ENOENT ||
        stat(miss.folder.c_str(), &after) != 0 || !SameFolder(after, miss.seen))
        return;
    g_missing_keys.insert_or_assign(MissingKeyIndex(key_path), std::move(miss));
}

}  // namespace

std::string RegistryKeyFile(const std::string& key_path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= key_path.size()) {
        size_t end = key_path.find_first_of("\\/", start);
        if (end == std::string::npos) end = key_path.size();
        std::string part = key_path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        // A key name never leaves the settings folder.
        if (part == "." || part == "..") return {};
        parts.push_back(std::move(part));
    }
    if (!parts.empty() && FoldCase(parts[0]) == "SOFTWARE") parts.erase(parts.begin());
    if (parts.empty()) return {};
    std::string path = ConfigFolder();
    for (size_t i = 0; i < parts.size(); ++i) path += (i ? "/" : "") + parts[i];
    // Key names ignore case like the registry's; an existing file in another case is found.
    return NativePath(path + ".reg");
}

namespace {

// "<key>.reg." and the six characters mkstemp adds.
bool IsKeyTemporary(const std::string& name) {
    const size_t dot = name.rfind(".reg.");
    if (dot == std::string::npos || dot == 0 || name.size() != dot + 5 + 6) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 5, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

size_t RemoveKeyTemporaries(const std::string& folder, int depth) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    std::vector<std::string> stale, subfolders;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        const std::string path = folder + "/" + name;
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            subfolders.push_back(path);
        else if (S_ISREG(st.st_mode) && IsKeyTemporary(name))
            stale.push_back(path);
    }
    closedir(dir);
    size_t removed = 0;
    for (const std::string& path : stale)
        if (unlink(path.c_str()) == 0) ++removed;
    // Keys nest a few levels at most; the bound keeps a looping tree harmless.
    if (depth < 8)
        for (const std::string& path : subfolders) removed += RemoveKeyTemporaries(path, depth + 1);
    return removed;
}

}  // namespace

size_t RemoveStaleRegistryFiles(const std::string& key_path) {
    const std::string file = RegistryKeyFile(key_path);
    if (file.size() <= 4) return 0;
    std::lock_guard lock(g_registry_mutex);
    const std::string folder = file.substr(0, file.find_last_of('/'));
    const std::string own = file.substr(file.find_last_of('/') + 1);
    size_t removed = 0;
    // The key's own temporaries sit beside its file; those of its subkeys below.
    if (DIR* dir = opendir(folder.c_str())) {
        std::vector<std::string> stale;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() == own.size() + 7 && name.compare(0, own.size() + 1, own + ".") == 0 &&
                IsKeyTemporary(name))
                stale.push_back(folder + "/" + name);
        }
        closedir(dir);
        for (const std::string& path : stale)
            if (unlink(path.c_str()) == 0) ++removed;
    }
    return removed + RemoveKeyTemporaries(file.substr(0, file.size() - 4), 0);
}

bool RegistryKeyExists(const std::string& key_path) {
    std::lock_guard lock(g_registry_mutex);
    if (KnownMissing(key_path)) return false;
    const std::string file = RegistryKeyFile(key_path);
    struct stat st;
    if (file.empty()) return false;
    if (stat(file.c_str(), &st) == 0) return S_ISREG(st.st_mode);
    if (errno == ENOENT) RememberMissing(key_path, file);
    return false;
}

bool RegistryCreateKey(const std::string& key_path) {
    const std::string file = RegistryKeyFile(key_path);
    if (file.empty()) return false;
    std::lock_guard lock(g_registry_mutex);
    g_missing_keys.clear();
    if (!CreateFolders(file.substr(0, file.find_last_of('/') + 1))) return false;
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

std::optional<RegistryValue> RegistryQueryValue(const std::string& key_path, const std::string& name) {
    std::lock_guard lock(g_registry_mutex);
    if (KnownMissing(key_path)) return std::nullopt;
    const std::string file = RegistryKeyFile(key_path);
    if (file.empty()) return std::nullopt;
    KeyContent key;
    const load_t loaded = LoadKey(file, key);
    if (loaded == load_t::missing) RememberMissing(key_path, file);
    if (loaded != load_t::read) return std::nullopt;
    auto it = FindValue(key.values, name);
    if (it == key.values.end()) return std::nullopt;
    return std::move(it->value);
}

std::optional<std::string> RegistryStoredText(const std::string& key_path, const std::string& name) {
    std::lock_guard lock(g_registry_mutex);
    if (KnownMissing(key_path)) return std::nullopt;
    const std::string file = RegistryKeyFile(key_path);
    if (file.empty()) return std::nullopt;
    KeyContent key;
    if (LoadKey(file, key) != load_t::read) return std::nullopt;
    // A value that reads is the one in use, whatever damaged lines name it too.
    if (auto it = FindValue(key.values, name); it != key.values.end()) {
        std::string name_part = "@";
        if (!it->name.empty()) {
            name_part.clear();
            AppendQuoted(name_part, it->name);
        }
        const std::string line = FormatLine(*it);
        return line.substr(name_part.size() + 1, line.size() - name_part.size() - 2);  // less '=' and '\n'
    }
    const std::string folded = FoldCase(name);
    for (const std::string& line : key.damaged) {
        size_t pos = 0;
        std::string line_name;
        if (StartsWith(line, 0, "@="))
            pos = 1;
        else if (!ParseQuoted(line, pos, line_name) || pos >= line.size() || line[pos] != '=')
            continue;
        if (FoldCase(line_name) == folded) return line.substr(pos + 1);
    }
    return std::nullopt;
}

bool RegistrySetValue(const std::string& key_path, const std::string& name, uint32_t type, const void* data,
                      size_t size) {
    const std::string file = RegistryKeyFile(key_path);
    if (file.empty() || (data == nullptr && size != 0)) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    RegistryValue value{type, std::vector<uint8_t>(bytes, bytes + size)};

    std::lock_guard lock(g_registry_mutex);
    g_missing_keys.clear();
    KeyContent key;
    if (LoadKey(file, key) == load_t::unreadable) return false;  // a missing key starts empty
    if (auto it = FindValue(key.values, name); it != key.values.end())
        it->value = std::move(value);  // the name keeps its first spelling, as in the registry
    else
        key.values.push_back({name, std::move(value)});
    return SaveKey(file, key);
}

bool RegistryDeleteValue(const std::string& key_path, const std::string& name, bool* existed) {
    if (existed) *existed = false;
    const std::string file = RegistryKeyFile(key_path);
    if (file.empty()) return false;
    std::lock_guard lock(g_registry_mutex);
    KeyContent key;
    const load_t loaded = LoadKey(file, key);
    if (loaded == load_t::missing) return true;  // no key, so no value
    if (loaded == load_t::unreadable) return false;
    auto it = FindValue(key.values, name);
    if (it == key.values.end()) return true;
    key.values.erase(it);
    if (existed) *existed = true;
    return SaveKey(file, key);
}

}  // namespace platform::os

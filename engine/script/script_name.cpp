/*
 * Derives base names, Lua identifiers and data paths from script names held as Shift-JIS bytes.
 * The scans take a lead byte together with its trail byte, since a trail byte may equal a
 * backslash or a letter. A lead byte at the very end has no partner and is handled as a single
 * byte. Only script_path_of looks at files; the other functions work on the text alone.
 */
#include "engine/script/script_name.h"

#include <cstddef>

#include "olib/file_ids.h"

namespace quenlow::script {

namespace {

constexpr size_t kMaxBaseName = 255;

bool is_separator(unsigned char c) {
    return c == '\\' || c == '/';
}

unsigned char fold(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Letters, digits and single-byte katakana of the Shift-JIS code page.
bool is_name_byte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xA1 && c <= 0xDF) || c == '_';
}

}  // namespace

std::string base_name_of(std::string_view path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (is_lead_byte(c) && i + 1 < path.size()) {
            ++i;
        } else if (is_separator(c)) {
            start = i + 1;
        }
    }
    std::string_view name = path.substr(start);
    // '.' is never a trail byte, so the last one found byte by byte is a real one.
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "a\b.c.lua" gives "b.c".
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    if (name.size() > kMaxBaseName) name = name.substr(0, kMaxBaseName);
    return std::string(name);
}

std::string identifier_of(std::string_view base_name) {
    std::string id;
    id.reserve(base_name.size());
    for (size_t i = 0; i < base_name.size(); ++i) {
        const auto c = static_cast<unsigned char>(base_name[i]);
        if (is_lead_byte(c) && i + 1 < base_name.size()) {
            id += "__";
            ++i;
        } else {
            id += is_name_byte(c) ? static_cast<char>(c) : '_';
        }
    }
    return id;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (is_lead_byte(ca)) {
            // The whole character must match exactly, trail byte included.
            if (ca != cb) return false;
            if (i + 1 < a.size()) {
                if (a[i + 1] != b[i + 1]) return false;
                ++i;
            }
            continue;
        }
        // Folding covers a to z only, so the result does not depend on the locale.
        if (fold(ca) != fold(cb)) return false;
    }
    return true;
}

std::string script_path_of(std::string_view name) {
    const std::string text(name);
    std::string path = GetDataPathA(g_data_file_table, 7, text.c_str());
    if (FileExistsA(path.c_str(), nullptr, nullptr) != 0) return path;
    std::string text_form = GetDataPathA(g_data_file_table, 8, text.c_str());
    if (FileExistsA(text_form.c_str(), nullptr, nullptr) != 0) return text_form;
    // With neither file present the precompiled path is still returned, so the caller has to find
    // out for itself that nothing is there.
    return path;
}

std::string source_path_of(std::string_view path) {
    constexpr std::string_view kPrecompiled = ".scb";
    // The <= also turns away a path that is nothing but the extension, which would leave a source
    // file without a name.
    if (path.size() <= kPrecompiled.size() ||
        !equal_ignoring_case(path.substr(path.size() - kPrecompiled.size()), kPrecompiled))
        return {};
    std::string source(path.substr(0, path.size() - kPrecompiled.size()));
    source += ".lua";
    return source;
}

}  // namespace quenlow::script

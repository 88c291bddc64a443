// The developer's variable viewer (see variable_viewer.h).
#include "scenario/windows/variable_viewer.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <string_view>

#include "engine/script/game_variables.h"
#include "graphics/shell_services.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "platform/os/text.h"

namespace quenlow::scenario {

namespace variable_viewer_local {

// "グローバル変数インデックス" in Shift-JIS: the definitions start after this line.
constexpr std::string_view kIndexLine =
    "\x83\x4f\x83\x8d\x81\x5b\x83\x6f\x83\x8b\x95\xcf\x90\x94\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4e\x83"
    "\x58";
constexpr int kShiftJis = 932;

// Holds the viewer to one at a time. It takes the result of the link's show and is cleared by the
// closed callback or by CloseVariableViewer.
bool viewer_open = false;

// Text that cannot be converted is returned with its bytes unchanged.
std::string Utf8OfShiftJis(const std::string& text) {
    std::wstring wide;
    if (!platform::os::MultiByteToWide(kShiftJis, text, wide)) return text;
    return platform::os::Utf8FromWide(wide);
}

std::string TrimSpaces(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && (text[first] == ' ')) ++first;
    while (last > first && (text[last - 1] == ' ')) --last;
    return std::string(text.substr(first, last - first));
}

// The definition file's text; empty when it cannot be read.
std::string ReadDefinitionFile() {
    // Without the data file table there is no path, and the empty text that results parses to an
    // empty list.
    const char* path = g_data_file_table ? GetDataPathA(g_data_file_table, 7, "_variable.esc") : nullptr;
    if (!path) return {};
    uint32_t size = 0;
    // The block is released on return, so its bytes are copied into the string, with the loaded
    // size as the length.
    local_block_t block = LoadFileToMemoryA(path, &size, 0);
    return block ? std::string(reinterpret_cast<const char*>(block.get()), size) : std::string();
}

}  // namespace variable_viewer_local

// One link for the whole program, handed out by reference so that its show and close functions can
// be set. Both are tested before use.
variable_viewer_link_t& VariableViewerLink() {
    static variable_viewer_link_t link;
    return link;
}

std::vector<viewer_variable_t> ParseVariableDefinitions(const std::string& text) {
    std::vector<viewer_variable_t> out;
    bool listing = false;
    size_t at = 0;
    while (at <= text.size()) {
        // A tab ends a piece just as a line break does, so "a<tab>b" yields two variables. The
        // empty piece inside a "\r\n" pair is skipped below.
        const size_t end = text.find_first_of("\r\n\t", at);
        const std::string_view line(text.data() + at, (end == std::string::npos ? text.size() : end) - at);
        // Without a further separator the position goes one past the size, which ends the loop
        // after this last piece.
        at = end == std::string::npos ? text.size() + 1 : end + 1;
        if (!listing) {
            // The whole piece must equal the index line. If none does, the result is empty.
            listing = line == variable_viewer_local::kIndexLine;
            continue;
        }
        if (line.empty() || line[0] == '/') continue;
        // The cast matters because Shift-JIS bytes can be negative as char, which isalpha and
        // isdigit do not accept.
        const auto is_head = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
        if (!is_head(line[0])) continue;
        size_t n = 1;
        while (n < line.size() && (is_head(line[n]) || std::isdigit(static_cast<unsigned char>(line[n]))))
            ++n;
        viewer_variable_t v;
        v.name = std::string(line.substr(0, n));
        // The name must be exactly "end" to stop the list; "endpoint" is still a variable. For
        // "count // lives left" the name is "count" and the comment "lives left".
        if (v.name == "end") break;
        const size_t comment = line.find("//", n);
        if (comment != std::string_view::npos)
            v.comment = variable_viewer_local::TrimSpaces(line.substr(comment + 2));
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<std::vector<std::string>> VariableViewerRows(const std::vector<viewer_variable_t>& variables) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(variables.size());
    // Sixteen bytes hold the longest value, "-2147483648", with its terminator. The buffers are
    // reused for each row, since the row keeps string copies.
    char number[16], dec[16], hex[16];
    for (size_t i = 0; i < variables.size(); ++i) {
        const int32_t value = GetNamedVarInt(variables[i].name.c_str());
        std::snprintf(number, sizeof number, "%d", static_cast<int>(i));
        std::snprintf(dec, sizeof dec, "%d", value);
        std::snprintf(hex, sizeof hex, "%08x", static_cast<uint32_t>(value));
        // The cells must stay in the order of the columns given to show. A value of -1 reads "-1"
        // and "ffffffff".
        rows.push_back({number, variables[i].name, dec, hex,
                        variable_viewer_local::Utf8OfShiftJis(variables[i].comment)});
    }
    return rows;
}

void UpdateVariableViewer() {
    using namespace variable_viewer_local;
    if (viewer_open || !app::TypedKeysEndWith(kVariableViewerWord)) return;
    variable_viewer_link_t& link = VariableViewerLink();
    if (!link.show) return;
    // Clears the typed word; left in place, it would still match after the viewer closes and open
    // it again.
    app::shell_services->ClearTypedKeys();
    auto variables = std::make_shared<const std::vector<viewer_variable_t>>(
        ParseVariableDefinitions(ReadDefinitionFile()));
    // The row callback shares ownership of the parsed definitions, so they live as long as it
    // does. The file is read once per opening, but each call of the callback fetches the current
    // values.
    viewer_open = link.show(
        "Value List", {{"No.", 15.0f}, {"Name", 120.0f}, {"Dec", 40.0f}, {"Hex", 80.0f}, {"Comment", 200.0f}},
        [variables] { return VariableViewerRows(*variables); }, [] { viewer_open = false; });
}

void CloseVariableViewer() {
    if (!variable_viewer_local::viewer_open) return;
    // Cleared before the link is called, so a call back into this function from there returns at
    // once.
    variable_viewer_local::viewer_open = false;
    if (VariableViewerLink().close) VariableViewerLink().close();
}

}  // namespace quenlow::scenario

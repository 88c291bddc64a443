// The scripts' message box: a script window of text lines, recorded in the backlog.
#include "scenario/windows/message_box.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/di_application.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_fonts.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/script_window.h"

namespace quenlow::scenario {

namespace message_box_local {

// Entry kinds of the box's lines: a plain line, one with the owner's mark and a
// heading; none is highlighted and a heading cannot be chosen.
constexpr uint32_t kPlainLine = ScriptWindow::kEntryNoHighlight;
constexpr uint32_t kMarkedLine = ScriptWindow::kEntryNoHighlight | 4u;
constexpr uint32_t kHeadingLine = ScriptWindow::kEntryNoHighlight | ScriptWindow::kEntryDisabled;
constexpr uint32_t kHeadingColour = 0xFF0090FFu;

std::vector<std::unique_ptr<ScriptWindow>>& Boxes() {
    static std::vector<std::unique_ptr<ScriptWindow>> boxes;
    return boxes;
}

bool IsListed(const ScriptWindow* window) {
    const std::vector<ScriptWindow*>& all = ScriptWindow::All();
    return std::find(all.begin(), all.end(), window) != all.end();
}

// The text's lines between CR, LF and "/"; empty pieces are no lines.
std::vector<std::string> SplitMessageLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\r' || c == '\n' || c == '/') {
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// The backlog keeps the text without its "{...}" parts (icons and the like).
std::string WithoutBraces(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            const size_t close = text.find('}', i + 1);
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void RefreshCursorState() {
    SceneState().wheel_accumulator = 0;
    if (DIApplication::current) DIApplication::current->Refresh();
}

// Closes the box unless the backlog holds the input; 1 when it closed.
int32_t CloseBox(ScriptWindow* window, void* user) {
    CBacklog& backlog = GetBacklog();
    if (backlog.IsOpen() || backlog.lock_time > 0.0) return 0;
    std::vector<std::unique_ptr<ScriptWindow>>& boxes = Boxes();
    const auto it =
        std::find_if(boxes.begin(), boxes.end(), [window](const auto& b) { return b.get() == window; });
    if (it != boxes.end()) {
        std::unique_ptr<ScriptWindow> box = std::move(*it);
        boxes.erase(it);
        box.reset();
    }
    auto* owner = static_cast<ScriptWindow*>(user);
    if (owner && IsListed(owner)) owner->Activate();
    return 1;
}

}  // namespace message_box_local

ScriptWindow* ShowMessageBox(const std::string& text, bool modal, int32_t y) {
    using namespace message_box_local;
    ScriptWindow* owner = ScriptWindow::All().empty() ? nullptr : ScriptWindow::All().front();
    auto box = std::make_unique<ScriptWindow>();
    box->font = NewMessageFont(DefaultMessageFontDesc());
    const auto height = static_cast<int32_t>(settings::message_font_size * 1.2);
    if (!box->Open(height, 0x7FFFFFFF, &MessageBoxCallback, owner,
                   modal ? ScriptWindow::kModal : ScriptWindow::kInactive))
        return nullptr;
    box->flags |= ScriptWindow::frame_style;
    box->y = y;
    std::string joined;
    for (const std::string& line : SplitMessageLines(text)) {
        CMenuEntry entry;
        entry.flags = kPlainLine;
        entry.text = line;
        if (line[0] == '*' || line[0] == '+') {
            entry.flags = line[0] == '*' ? kHeadingLine : kMarkedLine;
            if (line[0] == '*') entry.colour = static_cast<int32_t>(kHeadingColour);
            entry.text.erase(0, 1);
        }
        if (!joined.empty()) joined += '\n';
        joined += entry.text;
        box->AddEntry(entry);
    }
    // The cursor rests on the first line Return can decide: a heading cannot be
    // chosen, and Return on it would leave the box open.
    for (size_t i = 0; i < box->entries.size(); ++i) {
        if (box->entries[i].flags & ScriptWindow::kEntryDisabled) continue;
        box->cursor = static_cast<int32_t>(i);
        break;
    }
    box->Layout();
    ScriptWindow* shown = box.get();
    Boxes().push_back(std::move(box));
    RefreshCursorState();
    shown->Activate();
    GetBacklog().RecordEntry(WithoutBraces(joined), "", nullptr, "");
    return shown;
}

int32_t MessageBoxCallback(ScriptWindow* window, int32_t code, intptr_t parameter, void* user) {
    using namespace message_box_local;
    const bool backlog_open = GetBacklog().IsOpen();
    if (code == 20) {
        RefreshCursorState();
        return 0;
    }
    if (backlog_open) return 0;
    const auto last = static_cast<intptr_t>(window->entries.size()) - 1;
    switch (code) {
        case 5:
        case 9:
            if (parameter == 0) OpenBacklogIfAllowed();
            return 0;
        case 13:
            if (parameter < 0) {
                OpenBacklogIfAllowed();
                return 0;
            }
            return parameter > 0 ? CloseBox(window, user) : 0;
        case 10:
            return parameter < last ? 0 : CloseBox(window, user);
        case 1:
        case 2:
            return CloseBox(window, user);
        default:
            return 0;
    }
}

void CloseMessageBoxes() {
    std::vector<std::unique_ptr<ScriptWindow>> boxes;
    boxes.swap(message_box_local::Boxes());
    boxes.clear();
}

}  // namespace quenlow::scenario

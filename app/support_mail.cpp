/*
 * Puts the log and the support text on the clipboard as one report, then has the shell open a new
 * mail with a prepared subject and body. The body tells the player to press Ctrl+V, so the
 * clipboard is filled before the mail is opened. A missing log or address does not stop the later
 * steps; one log line at the end records how each part went.
 */
#include "app/support_mail.h"

#include <cstring>

#include "app/ui_text.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/module_info.h"
#include "olib/registry_settings.h"
#include "platform/window/clipboard.h"
#include "platform/window/shell.h"

namespace quenlow::app {

namespace support_mail_local {

// A null block gives an empty text; otherwise exactly size bytes are taken, zero bytes included.
std::string BlockText(const local_block_t& block, uint32_t size) {
    if (!block) return {};
    return std::string(reinterpret_cast<const char*>(block.get()), size);
}

bool AddressCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '%' || c == '+' || c == '-';
}

}  // namespace support_mail_local

std::string BuildSupportReport() {
    const wchar_t* log_path = GetLogPath();
    if (!log_path) return {};
    uint32_t size = 0;
    local_block_t log = LoadFileToMemory(log_path, &size, 0);
    if (!log) return {};
    std::string report = support_mail_local::BlockText(log, size);
    // The support text is optional: without a path or a loadable file the report is the log alone.
    if (const char* support = GetDataPathA(g_data_file_table, 4, "support.txt")) {
        uint32_t support_size = 0;
        local_block_t block = LoadFileToMemoryA(support, &support_size, 0);
        report += support_mail_local::BlockText(block, support_size);
    }
    report.push_back('\0');
    return report;
}

std::string SupportMailAddress() {
    char buffer[256] = {};
    uint32_t size = 0;
    // One byte less than the buffer is offered, so the zeroed last byte remains as a terminator.
    if (ReadRegistryValue("main", "SupportMailAddress", buffer, sizeof buffer - 1, &size) != 1) return {};
    const std::string address(buffer, strnlen(buffer, sizeof buffer));
    const size_t at = address.find('@');
    // An unset address ends here too, since it has no "@"; "@b", "a@" and "a@b@c" are refused as
    // well.
    if (at == std::string::npos || at == 0 || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string::npos)
        return {};
    for (char c : address)
        if (c != '@' && !support_mail_local::AddressCharacter(c)) return {};
    return address;
}

std::string SupportMailLink(const std::string& address, const std::string& description) {
    // The literals join into one string, so a "%" that ends one and the "0A" that opens the next
    // form a single line-feed escape.
    return "mailto:" + address + "?subject=" + description + ":サポート依頼" +
           "&body=%0D%0ACtrlキーを押しながら、Vを押してください。%0D%"
           "0A前回動作時のレポートが貼り付けられます。%0D%"
           "0A";
}

void SendSupportMail(platform::window::Window*) {
    const std::string report = BuildSupportReport();
    platform::window::SetClipboardBytes(report);
    // Without an address of the maker's the mail opens to nobody: the player fills it in.
    const std::string address = SupportMailAddress();
    const bool opened =
        platform::window::OpenWithShell(SupportMailLink(address, Utf8FromAnsi(GetFileDescription())));
    const std::string to = address.empty() ? "no address (none is set)" : address;
    // The size shown leaves out the closing zero byte. The empty report is handled first, as its
    // size minus one would wrap to a huge number.
    const std::string clipboard =
        report.empty() ? "the log could not be read, the clipboard is empty"
                       : "the report of " + std::to_string(report.size() - 1) + " bytes is on the clipboard";
    WriteLogLine("Support mail: %s; a new mail to %s %s", clipboard.c_str(), to.c_str(),
                 opened ? "is opened" : "could not be opened");
}

}  // namespace quenlow::app

// The program's log: debugger output plus one append per line to the log file.
#include "olib/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>

#include "olib/file_ids.h"
#include "olib/kept_state.h"
#include "olib/log_observer.h"
#include "olib/text_convert.h"
#include "platform/os/c_numbers.h"
#include "platform/os/debug_output.h"
#include "platform/os/errors.h"
#include "platform/os/files.h"
#include "platform/os/text.h"

std::atomic<int> g_log_enabled{1};

namespace olib_kept {
wchar_t log_path[kMaxDataPath];
char log_path_native[kMaxDataPath * 4];
std::atomic<bool> log_path_ready{false};
std::mutex log_path_mutex;
}  // namespace olib_kept

namespace {

// Longest line text before CR LF is appended.
constexpr int kMaxLineChars = 65531;

using olib_kept::log_path_mutex;
using olib_kept::log_path_native;
using olib_kept::log_path_ready;

// Serialises the appends of this process: a seek to the end followed by a write is
// not atomic, and two threads appending at once would overwrite each other's line.
std::mutex g_append_mutex;

std::atomic<LogObserver> g_log_observer{nullptr};

// Appends `text` to the log file; a file that cannot be opened loses the text.
void AppendToLogFile(const char* text, size_t size) {
    std::lock_guard lock(g_append_mutex);
    platform::os::File file;
    if (!file.Open(log_path_native, platform::os::kGenericWrite, platform::os::kFileShareRead,
                   platform::os::kOpenAlways, platform::os::kFileFlagRandomAccess))
        return;
    if (file.Seek(0, 2)) {
        uint32_t written = 0;
        file.Write(text, static_cast<uint32_t>(size), &written);
    }
    file.Close();
}

// vsnprintf into a buffer of `size` characters: returns the characters written,
// or -1 when formatting failed or the text was cut. The buffer always ends in NUL.
int FormatBounded(char* buffer, size_t size, const char* format, va_list args) {
    if (buffer == nullptr || size == 0) return -1;
    if (format == nullptr) {
        buffer[0] = '\0';
        return -1;
    }
    const platform::os::scoped_c_locale_t c_rules;  // numbers as "1.5" whatever the locale
    int n = std::vsnprintf(buffer, size, format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return -1;
    }
    if (static_cast<size_t>(n) >= size) return -1;  // cut; vsnprintf left a NUL at the end
    return n;
}

}  // namespace

// A character the code page lacks is escaped rather than costing the whole line.
std::string LogTextFromWide(const std::wstring& text) {
    std::string out = ToMultiByte(text, CP_THREAD_ACP);
    if (!out.empty() || text.empty()) return out;
    for (const wchar_t c : text) {
        const std::string one = ToMultiByte(&c, 1, CP_THREAD_ACP);
        if (!one.empty()) {
            out += one;
            continue;
        }
        char escaped[16];
        const auto code = static_cast<unsigned long>(static_cast<uint32_t>(c));
        std::snprintf(escaped, sizeof escaped, code > 0xFFFF ? "\\U%08lX" : "\\u%04lX", code);
        out += escaped;
    }
    return out;
}

const wchar_t* GetLogPath() {
    if (log_path_ready.load(std::memory_order_acquire)) return olib_kept::log_path;
    std::lock_guard lock(log_path_mutex);
    if (!log_path_ready.load(std::memory_order_relaxed)) {
        // Lines logged while resolving (a missing table) see no path yet, so they
        // go to the debugger only and cannot re-enter this lock.
        wchar_t name[64];
        std::swprintf(name, 64, L"%ls.log", L"ostralim_20");
        olib_kept::log_path[0] = L'\0';
        FormatDataPathW(olib_kept::log_path, g_save_path_table, 0, name);
        olib_kept::log_path[kMaxDataPath - 1] = L'\0';
        if (olib_kept::log_path[0] != L'\0') {
            std::string native = platform::os::Utf8FromWide(olib_kept::log_path);
            if (native.size() < sizeof(log_path_native)) {
                std::memcpy(log_path_native, native.c_str(), native.size() + 1);
                log_path_ready.store(true, std::memory_order_release);
            }
        }
        // Without tables the path stays empty and the next call tries again.
        if (!log_path_ready.load(std::memory_order_relaxed)) olib_kept::log_path[0] = L'\0';
    }
    return olib_kept::log_path;
}

void SetLogObserver(LogObserver observer) {
    g_log_observer.store(observer, std::memory_order_release);
}

void WriteLogText(const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    platform::os::DebugOutput(text);
    if (const LogObserver observer = g_log_observer.load(std::memory_order_acquire)) observer(text);
    if (!log_path_ready.load(std::memory_order_acquire)) return;
    AppendToLogFile(text, std::strlen(text));
}

void WriteLogLine(const char* format, ...) {
    if (g_log_enabled == 0 || format == nullptr) return;
    const platform::os::scoped_c_locale_t c_rules;  // numbers as "1.5" whatever the locale
    // Most lines fit the small buffer; only long ones pay for the large one.
    char small[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        line.clear();
    } else if (static_cast<size_t>(n) < sizeof(small)) {
        line.assign(small, static_cast<size_t>(n));
    } else {
        const int keep = n < kMaxLineChars ? n : kMaxLineChars;
        line.assign(static_cast<size_t>(keep) + 1, '\0');
        std::vsnprintf(line.data(), line.size(), format, again);
        line.resize(static_cast<size_t>(keep));
    }
    va_end(again);
    line += "\r\n";
    WriteLogText(line.c_str());
}

void WriteLogLineW(const wchar_t* format, ...) {
    if (g_log_enabled == 0 || format == nullptr) return;
    const platform::os::scoped_c_locale_t c_rules;  // numbers as "1.5" whatever the locale
    // vswprintf reports a cut (and an error) as -1 and may leave the buffer
    // unterminated, so the large buffer is cleared first and terminated by hand.
    wchar_t small[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vswprintf(small, 1024, format, args);
    va_end(args);
    std::wstring text;
    if (n >= 0) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        text.assign(static_cast<size_t>(kMaxLineChars) + 1, L'\0');
        n = std::vswprintf(text.data(), text.size(), format, again);
        text[kMaxLineChars] = L'\0';
        text.resize(n >= 0 ? static_cast<size_t>(n) : std::wcslen(text.c_str()));
    }
    va_end(again);
    text += L"\r\n";
    std::string line = LogTextFromWide(text);
    if (line.size() > 65535) line.resize(65535);
    WriteLogText(line.c_str());
}

void WriteLogRaw(const char* text) {
    if (g_log_enabled != 0) WriteLogText(text);
}

namespace {

struct NamedCode {
    uint32_t code;
    const char* name;
};

// Result codes known by name, with the values of the system and Direct3D 9 headers.
constexpr NamedCode kResultNames[] = {
    {0x00000000u, "success"},
    {0x0876086Fu, "D3DOK_NOAUTOGEN"},
    {0x08760875u, "S_NOT_RESIDENT"},
    {0x08760876u, "S_RESIDENT_IN_SHARED_MEMORY"},
    {0x08760877u, "S_PRESENT_MODE_CHANGED"},
    {0x08760878u, "S_PRESENT_OCCLUDED"},
    {0x80004001u, "E_NOTIMPL"},
    {0x80004002u, "E_NOINTERFACE"},
    {0x80004005u, "E_FAIL"},
    {0x8007000Eu, "E_OUTOFMEMORY"},
    {0x80070057u, "E_INVALIDARG"},
    {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY"},
    {0x8876021Cu, "D3DERR_WASSTILLDRAWING"},
    {0x88760384u, "D3DXFERR_BADOBJECT"},
    {0x88760385u, "D3DXFERR_BADVALUE"},
    {0x88760386u, "D3DXFERR_BADTYPE"},
    {0x88760387u, "D3DXFERR_NOTFOUND"},
    {0x88760388u, "D3DXFERR_NOTDONEYET"},
    {0x88760389u, "D3DXFERR_FILENOTFOUND"},
    {0x8876038Au, "D3DXFERR_RESOURCENOTFOUND"},
    {0x8876038Bu, "D3DXFERR_BADRESOURCE"},
    {0x8876038Cu, "D3DXFERR_BADFILETYPE"},
    {0x8876038Du, "D3DXFERR_BADFILEVERSION"},
    {0x8876038Eu, "D3DXFERR_BADFILEFLOATSIZE"},
    {0x8876038Fu, "D3DXFERR_BADFILE"},
    {0x88760390u, "D3DXFERR_PARSEERROR"},
    {0x88760391u, "D3DXFERR_BADARRAYSIZE"},
    {0x88760392u, "D3DXFERR_BADDATAREFERENCE"},
    {0x88760393u, "D3DXFERR_NOMOREOBJECTS"},
    {0x88760394u, "D3DXFERR_NOMOREDATA"},
    {0x88760395u, "D3DXFERR_BADCACHEFILE"},
    {0x88760818u, "D3DERR_WRONGTEXTUREFORMAT"},
    {0x88760819u, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {0x8876081Au, "D3DERR_UNSUPPORTEDCOLORARG"},
    {0x8876081Bu, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {0x8876081Cu, "D3DERR_UNSUPPORTEDALPHAARG"},
    {0x8876081Du, "D3DERR_TOOMANYOPERATIONS"},
    {0x8876081Eu, "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {0x8876081Fu, "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {0x88760821u, "D3DERR_CONFLICTINGRENDERSTATE"},
    {0x88760822u, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {0x88760826u, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {0x88760827u, "D3DERR_DRIVERINTERNALERROR"},
    {0x88760866u, "D3DERR_NOTFOUND"},
    {0x88760867u, "D3DERR_MOREDATA"},
    {0x88760868u, "D3DERR_DEVICELOST"},
    {0x88760869u, "D3DERR_DEVICENOTRESET"},
    {0x8876086Au, "D3DERR_NOTAVAILABLE"},
    {0x8876086Bu, "D3DERR_INVALIDDEVICE"},
    {0x8876086Cu, "D3DERR_INVALIDCALL"},
    {0x8876086Du, "D3DERR_DRIVERINVALIDCALL"},
    {0x88760870u, "D3DERR_DEVICEREMOVED"},
    {0x88760874u, "D3DERR_DEVICEHUNG"},
    {0x8876087Bu, "D3DERR_UNSUPPORTEDOVERLAY"},
    {0x8876087Cu, "D3DERR_UNSUPPORTEDOVERLAYFORMAT"},
    {0x8876087Du, "D3DERR_CANNOTPROTECTCONTENT"},
    {0x8876087Eu, "D3DERR_UNSUPPORTEDCRYPTO"},
    {0x88760884u, "D3DERR_PRESENT_STATISTICS_DISJOINT"},
    {0x88760B54u, "D3DXERR_CANNOTMODIFYINDEXBUFFER"},
    {0x88760B55u, "D3DXERR_INVALIDMESH"},
    {0x88760B56u, "D3DXERR_CANNOTATTRSORT"},
    {0x88760B57u, "D3DXERR_SKINNINGNOTSUPPORTED"},
    {0x88760B58u, "D3DXERR_TOOMANYINFLUENCES"},
    {0x88760B59u, "D3DXERR_INVALIDDATA"},
    {0x88760B5Au, "D3DXERR_LOADEDMESHASNODATA"},
    {0x88760B5Bu, "D3DXERR_DUPLICATENAMEDFRAGMENT"},
    {0x88760B5Cu, "D3DXERR_CANNOTREMOVELASTITEM"},
};
static_assert(sizeof(kResultNames) / sizeof(kResultNames[0]) == 67);

constexpr int kResultTextBuffers = 16;
constexpr size_t kResultTextSize = 1024;

}  // namespace

const char* HResultText(uint32_t code) {
    static std::mutex lock;
    static char buffers[kResultTextBuffers][kResultTextSize];
    static int next = 0;

    std::lock_guard guard(lock);
    next = (next + 1) % kResultTextBuffers;
    char* buffer = buffers[next];
    std::string system_text = platform::os::SystemMessageText(code);
    if (!system_text.empty()) {
        std::snprintf(buffer, kResultTextSize, "%s", system_text.c_str());
        return buffer;
    }
    for (const NamedCode& named : kResultNames) {
        if (named.code == code) {
            std::snprintf(buffer, kResultTextSize, "%s", named.name);
            return buffer;
        }
    }
    std::snprintf(buffer, kResultTextSize, "0x%08x", code);
    return buffer;
}

int format_small(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatBounded(buffer, 64, format, args);
    va_end(args);
    return n;
}

int FormatBuffer4K(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatBounded(buffer, 4096, format, args);
    va_end(args);
    return n;
}

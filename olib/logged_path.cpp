/*
 * Puts a path into the form the log prints: separators become '/', then platform::os::RealPath
 * gives the name to show. The narrow version does its own separator pass and leaves the name to
 * the wide one.
 */
#include "olib/logged_path.h"

#include "olib/log.h"
#include "olib/text_convert.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"

std::string LoggedPath(const char* path) {
    if (path == nullptr) return "(NULL)";
    std::string shown = path;
    for (size_t i = 0; i < shown.size(); ++i) {
        // The trail byte can be 0x5C, the code of '\': in the pair 83 5C both bytes are stepped
        // over and kept.
        if (platform::os::IsShiftJisLeadByte(static_cast<unsigned char>(shown[i])))
            ++i;
        else if (shown[i] == '\\')
            shown[i] = '/';
    }
    const std::wstring wide = ToWide(shown, CP_THREAD_ACP);
    const std::wstring real = LoggedPathW(wide.c_str());
    // An unchanged path returns its own bytes, with no conversion back from wide text.
    return real == wide ? shown : LogTextFromWide(real);
}

// A folder the game reaches through a handle is shown by its own name.
std::wstring LoggedPathW(const wchar_t* path) {
    std::wstring shown = path != nullptr ? path : L"(NULL)";
    for (wchar_t& c : shown)
        if (c == L'\\') c = L'/';
    const std::string native = platform::os::Utf8FromWide(shown);
    const std::string real = platform::os::RealPath(native);
    return real == native ? shown : platform::os::WideFromUtf8(real);
}

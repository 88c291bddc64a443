#include "olib/logged_path.h"

#include "platform/os/text.h"

std::string LoggedPath(const char* path) {
    if (path == nullptr) return "(NULL)";
    std::string shown = path;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (platform::os::IsShiftJisLeadByte(static_cast<unsigned char>(shown[i])))
            ++i;
        else if (shown[i] == '\\')
            shown[i] = '/';
    }
    return shown;
}

std::wstring LoggedPathW(const wchar_t* path) {
    std::wstring shown = path != nullptr ? path : L"(NULL)";
    for (wchar_t& c : shown)
        if (c == L'\\') c = L'/';
    return shown;
}

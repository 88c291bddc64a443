// Program path and the installed version record.
#include "olib/module_info.h"

#include <atomic>
#include <cstring>

#include "olib/text_convert.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"

namespace {

// Holds the pointer alone, never a copy of the record. The release store pairs with the acquire
// loads, so a reader that sees the pointer also sees the contents filled in before it was
// installed.
std::atomic<const VersionResource*> g_version_resource{nullptr};

// The value of `key` in the table of one translation, or null.
const wchar_t* FindString(const VersionResource& resource, const VersionTranslation& translation,
                          const char* key) {
    for (const VersionString& s : resource.strings) {
        // An entry with a null key or value is passed over, so a later entry for the same key can
        // still answer. Keys compare case-sensitively.
        if (s.language == translation.language && s.code_page == translation.code_page && s.key != nullptr &&
            s.value != nullptr && std::strcmp(s.key, key) == 0)
            return s.value;
    }
    return nullptr;
}

}  // namespace

void SetVersionResource(const VersionResource* resource) {
    g_version_resource.store(resource, std::memory_order_release);
}

std::string GetModulePathA() {
    // The platform answers UTF-8; narrow paths in the game are ANSI.
    static const std::string path = ToMultiByte(platform::os::WideFromUtf8(platform::os::ModuleFilePath()));
    // The conversion runs once, on the first call; each caller gets its own copy.
    return path;
}

std::string GetModuleBaseName() {
    static const std::string name = [] {
        std::string path = GetModulePathA();
        const size_t slash = path.find_last_of("\\/");
        std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        // Searched in the base name alone, so a dot in a folder's name cannot cut the path. Just
        // the last extension goes: "run.v2.bin" gives "run.v2".
        const size_t dot = base.find_last_of('.');
        if (dot != std::string::npos) base.resize(dot);
        return base;
    }();
    return name;
}

const VersionFixedInfo* GetProductVersion() {
    const VersionResource* resource = g_version_resource.load(std::memory_order_acquire);
    // Points into the installed record, so it is valid only as long as that record lives.
    return resource != nullptr ? &resource->fixed : nullptr;
}

std::string GetVersionString(const char* key) {
    const VersionResource* resource = g_version_resource.load(std::memory_order_acquire);
    if (resource == nullptr || key == nullptr) return {};
    for (const VersionTranslation& translation : resource->translations) {
        // A translation without the key passes the search on to the next; a value that is found
        // ends it, even an empty text.
        if (const wchar_t* value = FindString(*resource, translation, key))
            return ToMultiByte(value, -1, CP_ACP);
    }
    return {};
}

std::string GetFileDescription() {
    std::string text = GetVersionString("FileDescription");
    // An empty text stands for no record, no such key and an empty value alike, so all three take
    // the fallback.
    return text.empty() ? GetModuleBaseName() : text;
}

std::string GetProductName() {
    std::string text = GetVersionString("ProductName");
    return text.empty() ? GetModuleBaseName() : text;
}

std::string GetCompanyName() {
    std::string text = GetVersionString("CompanyName");
    return text.empty() ? std::string("HalvessaWorks") : text;
}

ProductHeader GetProductHeader() {
    ProductHeader header;
    const VersionResource* resource = g_version_resource.load(std::memory_order_acquire);
    if (resource == nullptr) return header;
    // There is no break, unlike in GetVersionString, where the first translation wins. Each text
    // is chosen separately, so the two can come from different translations.
    for (const VersionTranslation& translation : resource->translations) {
        if (const wchar_t* value = FindString(*resource, translation, "FileDescription"))
            header.file_description = value;
        if (const wchar_t* value = FindString(*resource, translation, "LegalCopyright"))
            header.legal_copyright = value;
    }
    // A product_version_ms of 0x00020005 gives major 2 and minor 5. The low half of
    // product_version_ls, the revision, is not passed on.
    header.major = static_cast<uint16_t>(resource->fixed.product_version_ms >> 16);
    header.minor = static_cast<uint16_t>(resource->fixed.product_version_ms & 0xFFFF);
    header.build = static_cast<uint16_t>(resource->fixed.product_version_ls >> 16);
    return header;
}

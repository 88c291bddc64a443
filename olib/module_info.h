// The program file's path and its version record.
//
// There is no version resource inside an ELF program file, so the application
// installs a compiled-in VersionResource at start-up (SetVersionResource) before
// the texts are read. Without one, GetProductVersion is null, GetVersionString is
// empty, the description and product name fall back to the program's base name and
// the company name to "HalvessaWorks". Narrow texts are in the ANSI code page.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The fixed part of a version record, field for field as version resources store it.
struct VersionFixedInfo {
    uint32_t signature = 0xFEEF04BDu;
    uint32_t struct_version = 0x00010000u;
    uint32_t file_version_ms = 0;     // major << 16 | minor
    uint32_t file_version_ls = 0;     // build << 16 | revision
    uint32_t product_version_ms = 0;  // major << 16 | minor
    uint32_t product_version_ls = 0;  // build << 16 | revision
    uint32_t file_flags_mask = 0;
    uint32_t file_flags = 0;
    uint32_t file_os = 0;
    uint32_t file_type = 0;
    uint32_t file_subtype = 0;
    uint32_t file_date_ms = 0;
    uint32_t file_date_ls = 0;
};

// One entry of the translation list: a language and a code page.
struct VersionTranslation {
    uint16_t language;
    uint16_t code_page;
};

// One string of the string tables: the table is chosen by language and code page.
struct VersionString {
    uint16_t language;
    uint16_t code_page;
    const char* key;  // "FileDescription", "ProductName", "CompanyName", ...
    const wchar_t* value;
};

struct VersionResource {
    VersionFixedInfo fixed;
    std::span<const VersionTranslation> translations;  // in lookup order
    std::span<const VersionString> strings;
};

// The record must outlive every later query (a static record). Null removes it.
void SetVersionResource(const VersionResource* resource);

// The program file's full path, and its name without folder and extension.
std::string GetModulePathA();
std::string GetModuleBaseName();

// The fixed version record, or null when none is installed.
const VersionFixedInfo* GetProductVersion();
// The value of `key` in the first translation (in list order) whose table has it;
// empty when none has.
std::string GetVersionString(const char* key);
std::string GetFileDescription();  // or the base name
std::string GetProductName();      // or the base name
std::string GetCompanyName();      // or "HalvessaWorks"

struct ProductHeader {
    std::wstring file_description;
    std::wstring legal_copyright;
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
};
// Description and copyright (the last translation that has each wins) and the
// product version's major, minor and build (0 without a record).
ProductHeader GetProductHeader();

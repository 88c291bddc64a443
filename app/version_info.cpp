/*
 * Builds a constant version record from one translation entry, six strings and a block of fixed
 * numbers, and hands its address to the module-information layer.
 */
#include "app/version_info.h"

#include "olib/module_info.h"

namespace quenlow::app {

namespace {

constexpr VersionTranslation kTranslations[] = {{0x0411, 932}};
// Each string carries the same language and code page pair as the entry in kTranslations.
constexpr VersionString kStrings[] = {
    {0x0411, 932, "CompanyName", L"HalvessaWorks"}, {0x0411, 932, "FileDescription", L"ostralim_20 trial"},
    {0x0411, 932, "ProductName", L"ostralim_20"},   {0x0411, 932, "LegalCopyright", L"(C) HalvessaWorks"},
    {0x0411, 932, "FileVersion", L"1.00"},          {0x0411, 932, "ProductVersion", L"1.00"},
};

const VersionResource kVersion = {
    {0xFEEF04BDu, 0x00010000u, 0x00010000u, 0, 0x00010000u, 0, 0x3F, 0, 0x40004, 1, 0, 0, 0},
    kTranslations,
    kStrings,
};

}  // namespace

void InstallVersionInfo() {
    SetVersionResource(&kVersion);
}

}  // namespace quenlow::app

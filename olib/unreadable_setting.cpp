// Names a setting that is stored in a form that is no number.
#include "olib/unreadable_setting.h"

#include <string>

#include "olib/log.h"
#include "olib/registry_settings.h"

bool LogUnreadableNumberSetting(const char* subkey, const char* name, int64_t used) {
    std::string stored;
    if (StoredAsNumber(subkey, name, &stored)) return false;
    WriteLogLine("Settings: \"%s\" is stored as %s, which is no number; %lld is used", name ? name : "",
                 stored.c_str(), static_cast<long long>(used));
    return true;
}

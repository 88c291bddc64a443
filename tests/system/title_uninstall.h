// Takes the title service and the scene scripts' seen marks away again, as they stood
// before `InstallTitle`, so that each title test starts without them.
#pragma once

#include "scenario/script_api/title_services.h"
#include "scenario/system_script.h"

namespace quenlow::system_testing {

inline void UninstallTitle() {
    scenario::InstallTitleServices(nullptr);
    scenario::SystemScriptServices().set_me_flag = nullptr;
}

}  // namespace quenlow::system_testing

// The script functions the shell answers: `_OpenConfig` (the settings sheet at its
// sound page), `_GetLoginParam` (the login parameters), `IsLogin`, the encoders
// `_EncodeBase64` and `_UrlEncode`, and `CheckUpdate` (the update server's answer).
#pragma once

namespace quenlow::app {

// Hands the bodies to the script interface (start-up).
void InstallShellScriptFunctions();

}  // namespace quenlow::app

// Class names of the host application's static-method classes.
#pragma once

namespace eng {

// Written with slashes, as inside a signature but without the leading L and closing semicolon.
// HostBridge compares class names character by character, so a dotted spelling would find no
// method.
constexpr const char* kHostCommonActivity = "com/ruvex/mobile/common/CommonActivity";
constexpr const char* kHostVersionInfo = "com/ruvex/mobile/common/VersionInfo";
constexpr const char* kHostGameActivity = "com/ruvex/mobile/zelt/MainActivity";
constexpr const char* kHostPushUtils = "com/ruvex/mobile/common/XgUtils";
constexpr const char* kHostWebViewHelper = "com/ruvex/mobile/common/WebViewHelper";
constexpr const char* kHostCarrierLogin = "com/ruvex/mobile/plugin/CarrierLogin";

}  // namespace eng

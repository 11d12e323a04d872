/*
 * Forwards each push-service request as one static void call on the host's push class, pairing the
 * method name with the JNI signature of its arguments; the parameterless registerPush also passes
 * the call's result on.
 */
#include "hall_ui/XgUtils.h"

#include "host/HostBridge.h"
#include "host/HostClasses.h"

namespace {

bool callPush(const char* method, const char* sig, const eng::HostArgs& args = {}) {
    return eng::HostBridge::getInstance()->callVoid(eng::kHostPushUtils, method, sig, args);
}

// A null pointer becomes "", so a null account counts as dropping the account.
eng::HostValue text(const char* s) { return eng::HostValue::ofString(s ? s : ""); }

}  // namespace

void xg_enableDebug(bool on) { callPush("enableDebug", "(Z)V", {eng::HostValue::ofBool(on)}); }
bool xg_registerPush() { return callPush("registerPush", "()V"); }
void xg_registerPush(const char* account) { callPush("registerPush", "(Ljava/lang/String;)V", {text(account)}); }
void xg_unregisterPush() { callPush("unregisterPush", "()V"); }
void xg_setTag(const char* tag) { callPush("setTag", "(Ljava/lang/String;)V", {text(tag)}); }
void xg_deleteTag(const char* tag) { callPush("deleteTag", "(Ljava/lang/String;)V", {text(tag)}); }

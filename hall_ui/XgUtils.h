// The push-service bridge: static methods of the host's push helper class.
// Each call does nothing when the host lacks the method.
#pragma once

void xg_enableDebug(bool on);
// Registers the device; whether the host has the method.
bool xg_registerPush();
// Registers under an account ("" drops the account).
void xg_registerPush(const char* account);
void xg_unregisterPush();
void xg_setTag(const char* tag);
void xg_deleteTag(const char* tag);

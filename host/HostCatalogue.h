// The static methods the library calls on the host application's classes,
// with the value each caller uses when the host lacks the method. The desktop
// host installs its answers from this list; tests use it to check signatures.
#pragma once

#include <cstddef>

#include "host/HostBridge.h"

namespace eng {

struct HostMethodInfo {
    const char* cls;
    const char* method;
    const char* sig;
    // The callers' value for a missing method (null for void methods and for
    // the identifier getters, whose buffer stays untouched).
    HostValue missing;
};

// Every known host method, in no particular order.
const std::vector<HostMethodInfo>& hostCatalogue();
// The entry of one method, or null when it is not a known host method.
const HostMethodInfo* findHostMethod(const std::string& cls, const std::string& method, const std::string& sig);

}  // namespace eng

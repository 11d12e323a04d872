#include "hall/HallProto.h"

namespace hall {

const char* registerHallMessages() {
    // Touching the default instance runs the generated registration.
    static const std::string name = logon_user::default_instance().GetTypeName();
    return name.c_str();
}

}  // namespace hall

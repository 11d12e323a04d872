// The hall's registered protocol messages.
#pragma once

#include "hall/logon_user.pb.h"

namespace hall {

// Makes sure the hall's messages are registered with the protocol library
// (done once at start-up). Returns the type name of the logon message.
const char* registerHallMessages();

}  // namespace hall

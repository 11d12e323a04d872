// libcurl's process-wide initialisation, done once before the first use.
#pragma once

namespace eng {

void ensureCurlGlobalInit();

}  // namespace eng

// What the pay tests and the pay fuzz target share: a small pay
// configuration document and the host's pay signing calls. Header only.
#pragma once

#include <string>

#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "network/Qem.h"

namespace testsupport {

// Two supported pay modes and an unsupported one, a 6 and a 30 price, and
// the SMS limits.
inline constexpr const char* kPayDocument = R"({"payconfig":{
  "payitems":{"payitem":[{"id":1,"name":"alipay","support":1},{"id":3,"name":"sms","support":0},
                          {"id":9,"name":"wechat","support":1}]},
  "payvalues":{"payvalue":[{"id":1,"sid":"p6","price":6,"product":60000,"reward":0,"material":0},
                            {"id":2,"sid":"p30","price":30,"product":300000,"reward":30000,"material":1}]},
  "skypay":{"devicedaymax":20,"devicemonthmax":60,"userdaymax":18,"usermonthmax":50,"userstart":1,
            "maxparvalue":2,"channelid":"SMS"}}})";

// The host's pay signing: the canonical text of a query is the query
// itself, and MD5 is the real digest as lower-case hex.
inline void answerPaySigning(eng::HostBridge* bridge) {
    bridge->setMethod(eng::kHostCommonActivity, "makePayParams", "(Ljava/lang/String;)Ljava/lang/String;",
                      [](const eng::HostArgs& a) { return eng::HostValue::ofString(a.empty() ? "" : a[0].s); });
    bridge->setMethod(
        eng::kHostCommonActivity, "MD5", "(Ljava/lang/String;)Ljava/lang/String;",
        [](const eng::HostArgs& a) { return eng::HostValue::ofString(QemMD5Hex(a.empty() ? "" : a[0].s)); });
}

}  // namespace testsupport

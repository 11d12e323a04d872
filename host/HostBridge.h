// The host bridge: the static methods of the host application's classes,
// keyed by class name, method name and signature ("(Ljava/lang/String;I)Z").
// The desktop host and the tests install a constant answer or a handler per
// method; a method that is not installed is missing, and the caller falls
// back to its own value. Every call that reaches a method is recorded.
// Thread safe; handlers run on the calling thread without the bridge's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

// One argument or result of a host method.
struct HostValue {
    enum class Kind { Null, Bool, Int, Long, Float, Double, String, StringTable, Object };

    Kind kind = Kind::Null;
    bool b = false;
    int64_t i = 0;
    double d = 0;
    std::string s;
    // StringTable: keys and values (a host hash table of strings).
    std::map<std::string, std::string> table;
    // Object: its int fields by name.
    std::map<std::string, int64_t> fields;

    static HostValue null() { return HostValue(); }
    static HostValue ofBool(bool v);
    static HostValue ofInt(int32_t v);
    static HostValue ofLong(int64_t v);
    static HostValue ofFloat(float v);
    static HostValue ofDouble(double v);
    static HostValue ofString(std::string v);
    static HostValue ofTable(std::map<std::string, std::string> v);
    static HostValue ofObject(std::map<std::string, int64_t> intFields);

    bool operator==(const HostValue& o) const;
    bool operator!=(const HostValue& o) const { return !(*this == o); }
};

using HostArgs = std::vector<HostValue>;

// A parsed method signature. Void results have kind Null.
struct HostSignature {
    std::vector<HostValue::Kind> args;
    HostValue::Kind result = HostValue::Kind::Null;
    bool returnsVoid = true;
    bool valid = false;

    static HostSignature parse(const std::string& sig);
    // Whether the values fit the argument kinds (a null fits string, table
    // and object arguments).
    bool acceptsArgs(const HostArgs& a) const;
    // Whether v can be the result (void methods accept only null).
    bool acceptsResult(const HostValue& v) const;
};

struct HostCall {
    std::string cls;
    std::string method;
    std::string sig;
    HostArgs args;
};

class HostBridge {
public:
    using Handler = std::function<HostValue(const HostArgs&)>;

    static HostBridge* getInstance();

    // Installs a method. False (nothing installed) for a malformed signature
    // or, with a constant, a result that does not fit the signature.
    bool setMethod(const std::string& cls, const std::string& method, const std::string& sig, Handler handler);
    bool setResult(const std::string& cls, const std::string& method, const std::string& sig, HostValue result);
    void removeMethod(const std::string& cls, const std::string& method, const std::string& sig);
    bool hasMethod(const std::string& cls, const std::string& method, const std::string& sig) const;
    // Removes every method and forgets every recorded call.
    void reset();

    // Calls a method. False when it is missing, or when the arguments or the
    // handler's result do not fit the signature (counted as a mismatch); the
    // result is then untouched. result may be null.
    bool call(const std::string& cls, const std::string& method, const std::string& sig, const HostArgs& args,
              HostValue* result);

    // Typed forms: the missing value when the call does not reach the host.
    bool callVoid(const std::string& cls, const std::string& method, const std::string& sig, const HostArgs& args = {});
    int32_t callInt(const std::string& cls, const std::string& method, const std::string& sig, const HostArgs& args,
                    int32_t missing);
    int64_t callLong(const std::string& cls, const std::string& method, const std::string& sig, const HostArgs& args,
                     int64_t missing);
    bool callBool(const std::string& cls, const std::string& method, const std::string& sig, const HostArgs& args,
                  bool missing);
    float callFloat(const std::string& cls, const std::string& method, const std::string& sig, const HostArgs& args,
                    float missing);
    // A null string result reads as "".
    std::string callString(const std::string& cls, const std::string& method, const std::string& sig,
                           const HostArgs& args, const std::string& missing);

    std::vector<HostCall> calls() const;
    std::size_t callCount(const std::string& cls, const std::string& method, const std::string& sig) const;
    // The calls of one method, oldest first.
    std::vector<HostCall> callsOf(const std::string& cls, const std::string& method, const std::string& sig) const;
    void clearCalls();
    // Calls refused because arguments or results did not fit the signature.
    std::size_t mismatchCount() const;

private:
    HostBridge() = default;
    struct Entry {
        HostSignature sig;
        Handler handler;
    };
    using Key = std::string;
    static Key keyOf(const std::string& cls, const std::string& method, const std::string& sig);

    mutable std::mutex mutex_;
    std::map<Key, Entry> methods_;
    std::vector<HostCall> calls_;
    std::size_t mismatches_ = 0;
};

}  // namespace eng

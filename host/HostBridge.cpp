/*
 * Keeps a table of callable methods and checks what goes in and out of them against their
 * signatures. Installing a method parses its signature once and stores the result beside the
 * handler. A call looks up the entry, checks the arguments, records the call, runs the handler and
 * checks its result. The typed forms all go through call() and then read one field of the result.
 * Methods, recorded calls and the mismatch count share one mutex.
 */
#include "host/HostBridge.h"

#include <cstdio>

namespace eng {

HostValue HostValue::ofBool(bool v) {
    HostValue h;
    h.kind = Kind::Bool;
    h.b = v;
    return h;
}

HostValue HostValue::ofInt(int32_t v) {
    HostValue h;
    h.kind = Kind::Int;
    h.i = v;
    return h;
}

// Shares the field i with ofInt, as ofDouble shares d with ofFloat; only the kind tells them
// apart.
HostValue HostValue::ofLong(int64_t v) {
    HostValue h;
    h.kind = Kind::Long;
    h.i = v;
    return h;
}

HostValue HostValue::ofFloat(float v) {
    HostValue h;
    h.kind = Kind::Float;
    h.d = v;
    return h;
}

HostValue HostValue::ofDouble(double v) {
    HostValue h;
    h.kind = Kind::Double;
    h.d = v;
    return h;
}

HostValue HostValue::ofString(std::string v) {
    HostValue h;
    h.kind = Kind::String;
    h.s = std::move(v);
    return h;
}

HostValue HostValue::ofTable(std::map<std::string, std::string> v) {
    HostValue h;
    h.kind = Kind::StringTable;
    h.table = std::move(v);
    return h;
}

HostValue HostValue::ofObject(std::map<std::string, int64_t> intFields) {
    HostValue h;
    h.kind = Kind::Object;
    h.fields = std::move(intFields);
    return h;
}

// Compares the unused fields too, which is harmless for values from the factories because those
// leave them at their defaults. The kind counts, so ofInt(1) and ofLong(1) differ.
bool HostValue::operator==(const HostValue& o) const {
    return kind == o.kind && b == o.b && i == o.i && d == o.d && s == o.s && table == o.table && fields == o.fields;
}

namespace {

// Reads one type at pos; false when malformed.
bool parseType(const std::string& sig, std::size_t& pos, HostValue::Kind& kind, bool& isVoid) {
    if (pos >= sig.size()) return false;
    isVoid = false;
    const char c = sig[pos++];
    switch (c) {
    case 'V':
        isVoid = true;
        kind = HostValue::Kind::Null;
        return true;
    case 'Z': kind = HostValue::Kind::Bool; return true;
    // Byte, char and short have no kind of their own and are carried as Int.
    case 'B':
    case 'C':
    case 'S':
    case 'I': kind = HostValue::Kind::Int; return true;
    case 'J': kind = HostValue::Kind::Long; return true;
    case 'F': kind = HostValue::Kind::Float; return true;
    case 'D': kind = HostValue::Kind::Double; return true;
    // The element type is parsed to move pos past it and to reject "[V", then dropped: "[[I" ends
    // as a single Object.
    case '[': {
        HostValue::Kind inner;
        bool innerVoid;
        if (!parseType(sig, pos, inner, innerVoid) || innerVoid) return false;
        kind = HostValue::Kind::Object;
        return true;
    }
    case 'L': {
        // The name runs up to the semicolon. For "Ljava/lang/String;" pos is 1 and end is 17, so
        // the name has 16 characters and pos moves on to 18. An empty name or a missing semicolon
        // is malformed.
        const std::size_t end = sig.find(';', pos);
        if (end == std::string::npos || end == pos) return false;
        const std::string name = sig.substr(pos, end - pos);
        pos = end + 1;
        if (name == "java/lang/String") kind = HostValue::Kind::String;
        else if (name == "java/util/Hashtable" || name == "java/util/HashMap" || name == "java/util/Map")
            kind = HostValue::Kind::StringTable;
        else kind = HostValue::Kind::Object;
        return true;
    }
    default: return false;
    }
}

bool isReference(HostValue::Kind k) {
    return k == HostValue::Kind::String || k == HostValue::Kind::StringTable || k == HostValue::Kind::Object;
}

// Kinds must match exactly, with no widening: an Int does not fit where a Long is wanted. Null is
// the one exception, and just for reference kinds.
bool fits(HostValue::Kind wanted, const HostValue& v) {
    if (v.kind == wanted) return true;
    return v.kind == HostValue::Kind::Null && isReference(wanted);
}

}  // namespace

// Turns "(Ljava/lang/String;I)Z" into the arguments String and Int and the result Bool. Errors
// return a fresh signature, so an invalid one never carries the arguments parsed so far.
HostSignature HostSignature::parse(const std::string& sig) {
    HostSignature out;
    std::size_t pos = 0;
    if (sig.empty() || sig[0] != '(') return out;
    ++pos;
    while (pos < sig.size() && sig[pos] != ')') {
        HostValue::Kind k;
        bool isVoid;
        if (!parseType(sig, pos, k, isVoid) || isVoid) return HostSignature();
        out.args.push_back(k);
    }
    if (pos >= sig.size()) return HostSignature();
    ++pos;  // ')'
    HostValue::Kind r;
    bool isVoid;
    // Text left over after the result type makes the signature malformed, as in "()VI".
    if (!parseType(sig, pos, r, isVoid) || pos != sig.size()) return HostSignature();
    out.result = r;
    out.returnsVoid = isVoid;
    out.valid = true;
    return out;
}

bool HostSignature::acceptsArgs(const HostArgs& a) const {
    if (!valid || a.size() != args.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!fits(args[i], a[i])) return false;
    return true;
}

bool HostSignature::acceptsResult(const HostValue& v) const {
    if (!valid) return false;
    if (returnsVoid) return v.kind == HostValue::Kind::Null;
    return fits(result, v);
}

HostBridge* HostBridge::getInstance() {
    static HostBridge* instance = new HostBridge();
    return instance;
}

// The separator keeps different triples from joining into the same key: without it, class "ab"
// with method "c" would equal class "a" with method "bc". The 2 in the reserve is for the two
// separators.
HostBridge::Key HostBridge::keyOf(const std::string& cls, const std::string& method, const std::string& sig) {
    Key k;
    k.reserve(cls.size() + method.size() + sig.size() + 2);
    k += cls;
    k += '\x1f';
    k += method;
    k += '\x1f';
    k += sig;
    return k;
}

// Installing the same class, method and signature again replaces the earlier handler. An empty
// handler is refused, since calling it would throw.
bool HostBridge::setMethod(const std::string& cls, const std::string& method, const std::string& sig, Handler handler) {
    HostSignature parsed = HostSignature::parse(sig);
    if (!parsed.valid || !handler) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    methods_[keyOf(cls, method, sig)] = Entry{parsed, std::move(handler)};
    return true;
}

bool HostBridge::setResult(const std::string& cls, const std::string& method, const std::string& sig,
                           HostValue result) {
    HostSignature parsed = HostSignature::parse(sig);
    // Also fails for a malformed signature, because an invalid one accepts no result. A void
    // method takes only a null value here.
    if (!parsed.acceptsResult(result)) return false;
    return setMethod(cls, method, sig, [result](const HostArgs&) { return result; });
}

void HostBridge::removeMethod(const std::string& cls, const std::string& method, const std::string& sig) {
    std::lock_guard<std::mutex> lock(mutex_);
    methods_.erase(keyOf(cls, method, sig));
}

bool HostBridge::hasMethod(const std::string& cls, const std::string& method, const std::string& sig) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return methods_.count(keyOf(cls, method, sig)) != 0;
}

// Clears the mismatch count as well, which clearCalls() leaves alone.
void HostBridge::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    methods_.clear();
    calls_.clear();
    mismatches_ = 0;
}

bool HostBridge::call(const std::string& cls, const std::string& method, const std::string& sig, const HostArgs& args,
                      HostValue* result) {
    Entry entry;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = methods_.find(keyOf(cls, method, sig));
        if (it == methods_.end()) return false;
        if (!it->second.sig.acceptsArgs(args)) {
            ++mismatches_;
            std::fprintf(stderr, "host bridge: arguments do not fit %s.%s%s\n", cls.c_str(), method.c_str(),
                         sig.c_str());
            return false;
        }
        // Copied so that the handler can run unlocked. It may then use the bridge itself, even to
        // remove or replace its own method, without deadlock or losing the function being run.
        entry = it->second;
        // Recorded before the handler runs, so a call whose result is later refused is still
        // listed, while one with unfitting arguments is not.
        calls_.push_back(HostCall{cls, method, sig, args});
    }
    HostValue r = entry.handler(args);
    if (!entry.sig.acceptsResult(r)) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++mismatches_;
        std::fprintf(stderr, "host bridge: result does not fit %s.%s%s\n", cls.c_str(), method.c_str(), sig.c_str());
        return false;
    }
    if (result) *result = std::move(r);
    return true;
}

bool HostBridge::callVoid(const std::string& cls, const std::string& method, const std::string& sig,
                          const HostArgs& args) {
    return call(cls, method, sig, args, nullptr);
}

// Reads the integer field whatever the signature returns, so the signature should name an integer
// type: a Bool result would read as 0. A Long result is cut to 32 bits.
int32_t HostBridge::callInt(const std::string& cls, const std::string& method, const std::string& sig,
                            const HostArgs& args, int32_t missing) {
    HostValue r;
    if (!call(cls, method, sig, args, &r)) return missing;
    return static_cast<int32_t>(r.i);
}

int64_t HostBridge::callLong(const std::string& cls, const std::string& method, const std::string& sig,
                             const HostArgs& args, int64_t missing) {
    HostValue r;
    if (!call(cls, method, sig, args, &r)) return missing;
    return r.i;
}

bool HostBridge::callBool(const std::string& cls, const std::string& method, const std::string& sig,
                          const HostArgs& args, bool missing) {
    HostValue r;
    if (!call(cls, method, sig, args, &r)) return missing;
    return r.b;
}

float HostBridge::callFloat(const std::string& cls, const std::string& method, const std::string& sig,
                            const HostArgs& args, float missing) {
    HostValue r;
    if (!call(cls, method, sig, args, &r)) return missing;
    return static_cast<float>(r.d);
}

std::string HostBridge::callString(const std::string& cls, const std::string& method, const std::string& sig,
                                   const HostArgs& args, const std::string& missing) {
    HostValue r;
    if (!call(cls, method, sig, args, &r)) return missing;
    return r.s;
}

std::vector<HostCall> HostBridge::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

// Takes no lock itself, because callsOf() does and the mutex is not recursive.
std::size_t HostBridge::callCount(const std::string& cls, const std::string& method, const std::string& sig) const {
    return callsOf(cls, method, sig).size();
}

std::vector<HostCall> HostBridge::callsOf(const std::string& cls, const std::string& method,
                                          const std::string& sig) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HostCall> out;
    for (const auto& c : calls_)
        if (c.cls == cls && c.method == method && c.sig == sig) out.push_back(c);
    return out;
}

void HostBridge::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

std::size_t HostBridge::mismatchCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mismatches_;
}

}  // namespace eng

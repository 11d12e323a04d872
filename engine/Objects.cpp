/*
 * Builds autoreleased boxes and containers, and turns XML property lists into trees of them.
 * Containers own one reference per stored entry: they retain on the way in and release on removal,
 * replacement or destruction, while lookups hand out borrowed pointers. The plist path goes from
 * file text through an XML parse to two functions that call each other, one for dicts and one for
 * values of other kinds. The whole tree is autoreleased, so nested objects are held by their
 * parents and the root lasts past the next pool drain only if the caller retains it.
 */
#include "engine/Objects.h"

#include <strings.h>
#include <tinyxml2.h>
#include <algorithm>
#include <cstdarg>
#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {

namespace {

// A new object starts with one reference, and that reference is given to the pool. The pointer
// returned is therefore borrowed: added to an Array the count goes to 2, and the drain brings it
// back to 1.
template <typename T, typename... A>
T* makeAutoreleased(A&&... args) {
    T* obj = new T(std::forward<A>(args)...);
    obj->autorelease();
    return obj;
}

}  // namespace

String* String::create(const std::string& s) { return makeAutoreleased<String>(s); }

String* String::createWithFormat(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const std::string out = vformat(format, ap);
    va_end(ap);
    return create(out);
}

// Parsing stops at the first character that does not fit, so "12abc" gives 12 and "3.9" gives 3.
// Base 10 is fixed, so "0x10" gives 0 here, while strtof and strtod read it as 16.
int String::intValue() const { return static_cast<int>(std::strtol(value_.c_str(), nullptr, 10)); }
float String::floatValue() const { return std::strtof(value_.c_str(), nullptr); }
double String::doubleValue() const { return std::strtod(value_.c_str(), nullptr); }

// Words must match in full, so "yes" is true but "yes please" falls through to the number test and
// gives false. "0.0" is false and "0.5" is true.
bool String::boolValue() const {
    if (value_.empty()) return false;
    const char* s = value_.c_str();
    if (strcasecmp(s, "true") == 0 || strcasecmp(s, "yes") == 0) return true;
    return doubleValue() != 0.0;
}

// The cast yields null for a null pointer or another type, so both compare unequal.
bool String::isEqual(const Ref* other) const {
    const auto* o = dynamic_cast<const String*>(other);
    return o && o->value_ == value_;
}

Integer* Integer::create(int v) { return makeAutoreleased<Integer>(v); }
Double* Double::create(double v) { return makeAutoreleased<Double>(v); }
Bool* Bool::create(bool v) { return makeAutoreleased<Bool>(v); }

// ---- Array

Array::~Array() { removeAllObjects(); }

Array* Array::create() { return makeAutoreleased<Array>(); }

// Only storage is reserved; count() is still 0.
Array* Array::createWithCapacity(std::size_t capacity) {
    Array* a = create();
    a->items_.reserve(capacity);
    return a;
}

// The loop has no count to go by, so the argument list must end with a null pointer. A null first
// argument gives an empty array.
Array* Array::create(Ref* first, ...) {
    Array* a = create();
    va_list ap;
    va_start(ap, first);
    for (Ref* obj = first; obj; obj = va_arg(ap, Ref*)) a->addObject(obj);
    va_end(ap);
    return a;
}

bool Array::containsObject(const Ref* obj) const { return indexOfObject(obj) != npos; }

// Compares addresses, not contents: two String objects with the same text are different entries.
std::size_t Array::indexOfObject(const Ref* obj) const {
    auto it = std::find(items_.begin(), items_.end(), obj);
    return it == items_.end() ? npos : static_cast<std::size_t>(it - items_.begin());
}

// Duplicates are allowed, and each occurrence holds its own reference.
void Array::addObject(Ref* obj) {
    if (!obj) return;
    obj->retain();
    items_.push_back(obj);
}

void Array::addObjectsFromArray(const Array* other) {
    if (!other || other == this) {
        if (other == this) {
            // Appending to items_ can reallocate it and would break a loop running over it, so
            // self-append walks a copy: [a, b] becomes [a, b, a, b].
            const std::vector<Ref*> copy = items_;
            for (Ref* o : copy) addObject(o);
        }
        return;
    }
    for (Ref* o : other->items_) addObject(o);
}

void Array::insertObject(Ref* obj, std::size_t index) {
    if (!obj) return;
    // An index past the end is clamped to an append: index 9 in a list of 3 inserts at 3.
    index = std::min(index, items_.size());
    obj->retain();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), obj);
}

void Array::removeObject(Ref* obj) {
    const std::size_t i = indexOfObject(obj);
    if (i != npos) removeObjectAtIndex(i);
}

void Array::removeObjectAtIndex(std::size_t index) {
    if (index >= items_.size()) return;
    Ref* obj = items_[index];
    // The slot goes before the reference does, because release() may delete the object and run a
    // destructor that looks at this array.
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    obj->release();
}

void Array::removeLastObject() {
    if (!items_.empty()) removeObjectAtIndex(items_.size() - 1);
}

void Array::removeAllObjects() {
    std::vector<Ref*> old;
    // Emptying items_ before the releases means that a destructor reaching back into this array
    // finds it empty, not full of pointers already released.
    old.swap(items_);
    for (Ref* o : old) o->release();
}

// Ownership stays within the array, so no counts change. An index out of range leaves the order as
// it was.
void Array::exchangeObjectAtIndex(std::size_t i, std::size_t j) {
    if (i < items_.size() && j < items_.size()) std::swap(items_[i], items_[j]);
}

void Array::replaceObjectAtIndex(std::size_t index, Ref* obj) {
    if (!obj || index >= items_.size()) return;
    // Retaining first matters when obj is already in this slot with a count of 1: it goes 1, 2, 1
    // and never touches 0.
    obj->retain();
    Ref* old = items_[index];
    items_[index] = obj;
    old->release();
}

// ---- Dictionary

Dictionary::~Dictionary() { removeAllObjects(); }

Dictionary* Dictionary::create() { return makeAutoreleased<Dictionary>(); }

namespace {

// Shared by both key maps. The new object is retained and stored before the old one is released,
// so setting the same object again cannot delete it, and a destructor run by the release sees the
// map already updated. Callers must rule out a null obj.
template <typename Map, typename Key>
void putRetained(Map& m, const Key& key, Ref* obj) {
    obj->retain();
    auto it = m.find(key);
    if (it != m.end()) {
        Ref* old = it->second;
        it->second = obj;
        old->release();
    } else {
        m.emplace(key, obj);
    }
}

template <typename Map, typename Key>
void eraseRetained(Map& m, const Key& key) {
    auto it = m.find(key);
    if (it == m.end()) return;
    Ref* old = it->second;
    // Erased before the release, so the map never holds a pointer to a deleted object.
    m.erase(it);
    old->release();
}

}  // namespace

// A null obj is ignored and does not remove an existing entry. Text and integer keys live in
// separate maps, so "1" and 1 are different keys.
void Dictionary::setObject(Ref* obj, const std::string& key) {
    if (obj) putRetained(strMap_, key, obj);
}

void Dictionary::setObject(Ref* obj, int key) {
    if (obj) putRetained(intMap_, key, obj);
}

Ref* Dictionary::objectForKey(const std::string& key) const {
    auto it = strMap_.find(key);
    return it == strMap_.end() ? nullptr : it->second;
}

Ref* Dictionary::objectForKey(int key) const {
    auto it = intMap_.find(key);
    return it == intMap_.end() ? nullptr : it->second;
}

// The value must be a String object; an Integer box under the key also yields "".
std::string Dictionary::valueForKey(const std::string& key) const {
    const auto* s = dynamic_cast<const String*>(objectForKey(key));
    return s ? s->getString() : std::string();
}

void Dictionary::removeObjectForKey(const std::string& key) { eraseRetained(strMap_, key); }
void Dictionary::removeObjectForKey(int key) { eraseRetained(intMap_, key); }

// Both maps are emptied before anything is released, for the same reason as in
// Array::removeAllObjects.
void Dictionary::removeAllObjects() {
    std::map<std::string, Ref*> s;
    std::map<int, Ref*> i;
    s.swap(strMap_);
    i.swap(intMap_);
    for (auto& kv : s) kv.second->release();
    for (auto& kv : i) kv.second->release();
}

// Text keys only, in ascending order. The result is a copy, so a caller may remove entries while
// looping over it.
std::vector<std::string> Dictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(strMap_.size());
    for (const auto& kv : strMap_) keys.push_back(kv.first);
    return keys;
}

std::vector<int> Dictionary::allIntKeys() const {
    std::vector<int> keys;
    for (const auto& kv : intMap_) keys.push_back(kv.first);
    return keys;
}

// ---- Property lists

namespace {

// The root dict is at depth 0 and each level adds 1, so values at depth 64 are still read and
// those at 65 are dropped. This bounds the recursion.
constexpr int kMaxPlistDepth = 64;

Ref* parsePlistValue(const tinyxml2::XMLElement* e, int depth);

// Walks the children as key and value pairs: <key>a</key><true/> stores "1" under "a". A key with
// nothing after it ends the loop, and a later duplicate key replaces the earlier value.
Dictionary* parsePlistDict(const tinyxml2::XMLElement* e, int depth) {
    Dictionary* dict = Dictionary::create();
    for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
        if (std::string(k->Name()) != "key") continue;
        const tinyxml2::XMLElement* v = k->NextSiblingElement();
        if (!v) break;
        Ref* value = parsePlistValue(v, depth + 1);
        if (value) dict->setObject(value, k->GetText() ? k->GetText() : "");
        // Steps onto the value, so the loop's own advance moves on to the element after the pair.
        k = v;
    }
    return dict;
}

// Null means too deep or an unknown element. The callers skip such values, so in an array the
// later items move up one index.
Ref* parsePlistValue(const tinyxml2::XMLElement* e, int depth) {
    if (depth > kMaxPlistDepth) return nullptr;  // refuse absurd nesting
    const std::string name = e->Name();
    if (name == "dict") return parsePlistDict(e, depth);
    if (name == "array") {
        Array* arr = Array::create();
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (Ref* v = parsePlistValue(c, depth + 1)) arr->addObject(v);
        }
        return arr;
    }
    if (name == "true") return String::create("1");
    if (name == "false") return String::create("0");
    // The text is kept as written, with no conversion for dates or data. GetText() is null for an
    // empty element, hence the fallback to "".
    if (name == "string" || name == "integer" || name == "real" || name == "date" || name == "data")
        return String::create(e->GetText() ? e->GetText() : "");
    return nullptr;
}

}  // namespace

// Accepts a dict wrapped in a plist element or standing as the root itself. The results hold their
// own copies of the text, so the XML document can go when this returns.
Dictionary* Dictionary::createWithPlistData(const std::string& xml) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return nullptr;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return nullptr;
    if (std::string(root->Name()) == "plist") root = root->FirstChildElement();
    if (!root || std::string(root->Name()) != "dict") return nullptr;
    return parsePlistDict(root, 0);
}

// Both failures return null, but only a file that was read and then failed to parse is logged
// here.
Dictionary* Dictionary::createWithContentsOfFile(const std::string& file) {
    bool ok = false;
    const std::string data = FileUtils::getInstance()->getFileData(file, &ok);
    if (!ok) return nullptr;
    Dictionary* d = createWithPlistData(data);
    if (!d) log("property list %s could not be parsed", file.c_str());
    return d;
}

}  // namespace eng

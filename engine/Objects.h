// Small engine objects: an autoreleased string and number boxes, and an
// array and a dictionary that retain their elements.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class String : public Ref {
public:
    explicit String(std::string s = "") : value_(std::move(s)) {}
    static String* create(const std::string& s);
    static String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    const std::string& getString() const { return value_; }
    const char* getCString() const { return value_.c_str(); }
    void setString(const std::string& s) { value_ = s; }
    std::size_t length() const { return value_.size(); }
    // Leading number of the text, 0 when there is none.
    int intValue() const;
    float floatValue() const;
    double doubleValue() const;
    // "1"/"true"/"yes" (any case) or a non-zero number.
    bool boolValue() const;
    bool isEqual(const Ref* other) const;

private:
    std::string value_;
};

class Integer : public Ref {
public:
    explicit Integer(int v) : value_(v) {}
    static Integer* create(int v);
    int getValue() const { return value_; }
    void setValue(int v) { value_ = v; }

private:
    int value_;
};

class Double : public Ref {
public:
    explicit Double(double v) : value_(v) {}
    static Double* create(double v);
    double getValue() const { return value_; }

private:
    double value_;
};

class Bool : public Ref {
public:
    explicit Bool(bool v) : value_(v) {}
    static Bool* create(bool v);
    bool getValue() const { return value_; }

private:
    bool value_;
};

// Ordered list of retained objects (null entries are refused).
class Array : public Ref {
public:
    Array() = default;
    ~Array() override;
    static Array* create();
    static Array* createWithCapacity(std::size_t capacity);
    // Null-terminated list of objects.
    static Array* create(Ref* first, ...);

    std::size_t count() const { return items_.size(); }
    std::size_t capacity() const { return items_.capacity(); }
    Ref* objectAtIndex(std::size_t i) const { return i < items_.size() ? items_[i] : nullptr; }
    Ref* lastObject() const { return items_.empty() ? nullptr : items_.back(); }
    bool containsObject(const Ref* obj) const;
    // Index of obj, or npos.
    std::size_t indexOfObject(const Ref* obj) const;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    void addObject(Ref* obj);
    void addObjectsFromArray(const Array* other);
    void insertObject(Ref* obj, std::size_t index);
    // Removes the first occurrence.
    void removeObject(Ref* obj);
    void removeObjectAtIndex(std::size_t index);
    void removeLastObject();
    void removeAllObjects();
    void exchangeObjectAtIndex(std::size_t i, std::size_t j);
    void replaceObjectAtIndex(std::size_t index, Ref* obj);

    const std::vector<Ref*>& data() const { return items_; }
    std::vector<Ref*>::const_iterator begin() const { return items_.begin(); }
    std::vector<Ref*>::const_iterator end() const { return items_.end(); }

private:
    std::vector<Ref*> items_;
};

// Map from text or integer keys to retained objects.
class Dictionary : public Ref {
public:
    Dictionary() = default;
    ~Dictionary() override;
    static Dictionary* create();
    // Parses an XML property list (dict, array, string, integer, real,
    // true, false, date and data values; numbers and booleans become String
    // objects). Null when the file cannot be read or is not a property list
    // whose root is a dict.
    static Dictionary* createWithContentsOfFile(const std::string& file);
    static Dictionary* createWithPlistData(const std::string& xml);

    std::size_t count() const { return strMap_.size() + intMap_.size(); }
    void setObject(Ref* obj, const std::string& key);
    void setObject(Ref* obj, int key);
    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(int key) const;
    // String value of a key ("" when missing or not a String).
    std::string valueForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(int key);
    void removeAllObjects();
    std::vector<std::string> allKeys() const;
    std::vector<int> allIntKeys() const;

    const std::map<std::string, Ref*>& stringEntries() const { return strMap_; }

private:
    std::map<std::string, Ref*> strMap_;
    std::map<int, Ref*> intMap_;
};

}  // namespace eng

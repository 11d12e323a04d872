// Key-value settings store. Values live in memory until flush(), which
// replaces the one settings file in the writable folder atomically, so a
// crash leaves either the previous or the new flushed content on disk.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace eng {

class UserDefault {
public:
    // Loads the settings file of the current writable folder on first use.
    static UserDefault* getInstance();
    // Drops the instance without flushing (what a crash does); the next
    // getInstance() loads the file again.
    static void purge();
    // File name of the store inside the writable folder.
    static const char* fileName() { return "settings.dat"; }

    bool getBoolForKey(const std::string& key, bool def = false) const;
    int getIntegerForKey(const std::string& key, int def = 0) const;
    float getFloatForKey(const std::string& key, float def = 0.0f) const;
    double getDoubleForKey(const std::string& key, double def = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& def = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    void deleteValueForKey(const std::string& key);

    // Writes every value to the settings file; false when it could not be
    // written. A failure is logged once, until a flush succeeds again.
    bool flush();
    // Discards unflushed changes and reads the file again.
    void reload();

    const std::string& getFilePath() const { return path_; }

private:
    UserDefault();
    bool lookup(const std::string& key, std::string* out) const;
    void put(const std::string& key, std::string value);

    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
    std::string path_;
    bool failureLogged_ = false;
};

}  // namespace eng

// The process-wide text table: display texts by text id, loaded from the XML
// text files packed with the application (the hall's file on first use, the
// game's file added by the game at start-up). The first entry of an id wins.
#pragma once

#include <map>
#include <string>

class StringUtils {
public:
    static constexpr const char* kHallStringsFile = "hall_strings.xml";
    static constexpr const char* kGameStringsFile = "zelt_strings.xml";

    // The table, created and filled from the hall's file on first use.
    static StringUtils* sharedStringUtils();
    // Adds the entries of an XML text file (resolved through the resource
    // search paths); ids already present keep their text. False when the file
    // cannot be read or parsed.
    static bool loadString(const char* fileName);
    // The text of the id, "" when unknown. Valid until purgeStringUtils().
    static const char* getStringById(const char* id);
    // The text of the id, or fallback when unknown.
    static const char* valueForKey(const char* id, const char* fallback);
    // The text for a generic hall result code; null for other codes.
    static const char* getReturnString(unsigned int code);
    // The text id for a generic hall result code; null for other codes.
    static const char* returnStringId(unsigned int code);
    // Frees the table; the next lookup loads the hall's file again.
    static void purgeStringUtils();

    bool contains(const std::string& id) const { return table_.count(id) != 0; }
    std::size_t size() const { return table_.size(); }

private:
    StringUtils() = default;
    bool addFromXml(const std::string& data);

    std::map<std::string, std::string> table_;
};

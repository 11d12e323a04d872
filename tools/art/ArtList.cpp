/*
 * Reads the art list from text, one line at a time, into sheets with their frames, single
 * pictures, animation lists and external names, then answers whether a given name is among them. A
 * folder line sets the folder for the entries after it, and a sheet line opens a block that takes
 * the indented frame lines below it. Frame and picture lines share one routine, which expands a
 * brace group into several pieces and guesses a style where none is written. The queries read what
 * parsing has stored, so the list must be parsed before they are asked.
 */
#include "tools/art/ArtList.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

namespace art {

namespace {

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// The length test comes first because the subtraction is unsigned and would wrap for a string
// shorter than the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The whole word must have the form 640x960. Five digits at most keep stoi from overflowing, and
// each side must then lie in 1..4096.
bool parseSize(const std::string& w, int* width, int* height) {
    static const std::regex re("([0-9]{1,5})x([0-9]{1,5})");
    std::smatch m;
    if (!std::regex_match(w, m, re)) return false;
    *width = std::stoi(m[1]);
    *height = std::stoi(m[2]);
    return *width > 0 && *height > 0 && *width <= 4096 && *height <= 4096;
}

// Exactly six hex digits are needed after the '#', so "#a0b0c0" gives 0xa0b0c0 and "#abc" is left
// for the caption.
bool parseColour(const std::string& w, uint32_t* colour) {
    static const std::regex re("#[0-9a-fA-F]{6}");
    if (!std::regex_match(w, re)) return false;
    *colour = static_cast<uint32_t>(std::stoul(w.substr(1), nullptr, 16));
    return true;
}

// The search resumes after the inserted text, so a replacement that itself contains the searched
// text is not replaced again. The searched text must not be empty, or the search would match at
// each step without end.
std::string replaceAll(std::string s, const std::string& what, const std::string& with) {
    for (std::size_t pos = 0; (pos = s.find(what, pos)) != std::string::npos; pos += with.size())
        s.replace(pos, what.size(), with);
    return s;
}

bool isArtFile(const std::string& name) {
    return endsWith(name, ".png") || endsWith(name, ".jpg") || endsWith(name, ".pvr.ccz") || endsWith(name, ".plist");
}

}  // namespace

// Expands at most one brace group, giving pairs of the full word and the value that stood in the
// braces. "a{1..3}.png" gives a1.png with "1", a2.png with "2" and a3.png with "3". A word without
// braces gives itself with an empty value. The output is cleared first, so results of an earlier
// call do not remain.
bool expandBraces(const std::string& word, std::vector<std::pair<std::string, std::string>>* out) {
    out->clear();
    const auto open = word.find('{');
    if (open == std::string::npos) {
        if (word.find('}') != std::string::npos) return false;
        out->emplace_back(word, "");
        return true;
    }
    const auto close = word.find('}', open);
    // Refuses an unclosed group, a brace nested inside the group and a second group after it. A
    // find that fails returns npos, which is never below close, so the middle test holds only for
    // a real nested brace.
    if (close == std::string::npos || word.find('{', open + 1) < close || word.find('{', close) != std::string::npos)
        return false;
    const std::string head = word.substr(0, open), tail = word.substr(close + 1);
    const std::string inner = word.substr(open + 1, close - open - 1);
    std::vector<std::string> values;
    static const std::regex range("([0-9]{1,4})\\.\\.([0-9]{1,4})");
    std::smatch m;
    if (std::regex_match(inner, m, range)) {
        const int first = std::stoi(m[1]), last = std::stoi(m[2]);
        // A range must not run backwards and yields at most 1000 values.
        if (last < first || last - first > 999) return false;
        // A leading zero on the first number sets the width for the whole range: {08..12} gives
        // 08, 09, 10, while {8..12} gives 8, 9, 10. A lone 0 has length 1 and asks for no padding.
        const std::size_t pad = m[1].str().size() > 1 && m[1].str()[0] == '0' ? m[1].str().size() : 0;
        for (int v = first; v <= last; ++v) {
            std::string s = std::to_string(v);
            if (s.size() < pad) s.insert(0, pad - s.size(), '0');
            values.push_back(s);
        }
    } else {
        std::string item;
        std::istringstream in(inner);
        while (std::getline(in, item, ',')) {
            // An item with ".." is a malformed range such as "1..x". Refusing it keeps it from
            // passing as a literal name.
            if (item.empty() || item.find("..") != std::string::npos) return false;
            values.push_back(item);
        }
        if (values.empty()) return false;
    }
    for (const std::string& v : values) out->emplace_back(head + v + tail, v);
    return true;
}

// The style words that a list line may use. The names guessStyle returns must stay in this list. A
// word added here is also taken as the style when it comes right after the name or size, so it can
// no longer start a caption there.
const std::vector<std::string>& ArtList::styleNames() {
    static const std::vector<std::string> names = {
        "bg",        "panel",     "dialog",   "dialog-titled", "button", "button-lit", "button-off", "tab",    "tab-on",
        "icon",      "badge",     "portrait", "digit",         "text",   "bar",        "line",       "box",    "card",
        "card-back", "card-mask", "frame",    "arrow",         "check",  "check-on",   "star",       "light",  "blank",
        "mark",      "slider",    "progress", "bubble",        "clock",  "seal",       "note",       "sparkle"};
    return names;
}

bool ArtList::isStyle(const std::string& word) {
    const auto& names = styleNames();
    return std::find(names.begin(), names.end(), word) != names.end();
}

// Picks a style from parts of the file name, and the first test that matches wins, so the order
// matters. "progress_bar.png" is a progress and not a bar, and "checkbox.png" is a check and not a
// box. Keep the more specific words above the general ones.
std::string ArtList::guessStyle(const std::string& fileName) {
    std::string n = fileName;
    // tolower needs a value in the unsigned char range; a plain char from a non-ASCII name could
    // be negative.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto has = [&n](const char* w) { return n.find(w) != std::string::npos; };
    // Forms such as "_p." include the dot, so they match only at the end of a name part, just
    // before an extension. Where a name has both a lit and an off word, lit wins.
    const bool lit = has("light") || has("press") || has("_sel") || has("down") || has("_p.") || has("_on") ||
                     has("select") || has("_h.") || has("high");
    const bool off = has("dark") || has("disable") || has("_dis") || has("gray") || has("grey") || has("_no.");
    if (has("btn") || has("button")) return lit ? "button-lit" : off ? "button-off" : "button";
    if (has("tab")) return lit ? "tab-on" : "tab";
    if (has("num") || has("digit")) return "digit";
    if (has("head") || has("portrait") || has("avatar") || has("face")) return "portrait";
    if (has("line") || has("split")) return "line";
    if (has("arrow")) return "arrow";
    if (has("star")) return "star";
    if (has("check") || has("tick") || has("radio")) return lit ? "check-on" : "check";
    if (has("slider")) return "slider";
    if (has("progress") || has("_pro")) return "progress";
    if (has("bar")) return "bar";
    if (has("editbox") || has("input") || has("box")) return "box";
    if (has("dialog") || has("plane") || has("panel") || has("board") || has("bottom") || has("_bk") || has("frame"))
        return "panel";
    if (has("bg") || has("background")) return "bg";
    // Reached before the general lit fallback, so "light.png" becomes a light although it also
    // counts as lit.
    if (has("light") || has("glow")) return "light";
    if (has("icon") || has("logo")) return "icon";
    if (has("title") || has("word") || has("txt") || has("text")) return "text";
    // A pressed or selected word with no known kind is taken for a button: "ok_press.png" ends
    // here.
    if (lit) return "button-lit";
    return "icon";
}

// Reads a name, then optionally a size, a style and a colour in that order, then the caption. A
// word that does not fit the next slot starts the caption, so a style written after the colour is
// caption text. "btn_{1..3}.png 80x40 No {}" gives three pieces captioned "No 1", "No 2" and "No
// 3". Pictures go to the list under the current folder, frames to the last sheet.
bool ArtList::addPieceLine(const std::vector<std::string>& words, bool picture, int line, std::string* error) {
    std::size_t i = picture ? 1 : 0;
    if (i >= words.size()) {
        *error = "line " + std::to_string(line) + ": a picture needs a file name";
        return false;
    }
    const std::string& nameWord = words[i++];
    Piece proto;
    proto.line = line;
    if (i < words.size() && parseSize(words[i], &proto.width, &proto.height)) ++i;
    if (i < words.size() && isStyle(words[i])) proto.style = words[i++];
    if (i < words.size() && parseColour(words[i], &proto.colour)) {
        proto.hasColour = true;
        ++i;
    }
    std::string caption;
    // Words are joined with single spaces, so runs of spaces in the list line collapse.
    for (; i < words.size(); ++i) caption += (caption.empty() ? "" : " ") + words[i];
    // A caption of just "-" marks the piece as bare, which keeps it distinct from a line that
    // gives no caption.
    const bool bare = caption == "-";
    if (bare) caption.clear();

    std::vector<std::pair<std::string, std::string>> names;
    if (!expandBraces(nameWord, &names)) {
        *error = "line " + std::to_string(line) + ": bad brace group in " + nameWord;
        return false;
    }
    for (const auto& nv : names) {
        // isArtFile accepts .plist too, but a plist is not a picture, so it is turned away here.
        if (!isArtFile(nv.first) || endsWith(nv.first, ".plist")) {
            *error = "line " + std::to_string(line) + ": " + nv.first + " is not a picture name (.png, .jpg)";
            return false;
        }
        Piece p = proto;
        p.name = nv.first;
        p.caption = replaceAll(caption, "{}", nv.second);
        p.bare = bare;
        // The guess is made for each expanded name: "btn_{up,down}.png" gives a button for the
        // first and a button-lit for the second.
        if (p.style.empty()) p.style = guessStyle(p.name);
        if (picture) {
            pictures_.push_back({folder_, p});
            continue;
        }
        // There is a last sheet here because parse passes frame lines on only while inSheet_ is
        // set, and that happens only after a sheet was added.
        Sheet& sheet = sheets_.back();
        if (p.name == sheet.texture ||
            std::find(sheet.extraTextures.begin(), sheet.extraTextures.end(), p.name) != sheet.extraTextures.end()) {
            *error = "line " + std::to_string(line) + ": the frame " + p.name + " has the name of its sheet's texture";
            return false;
        }
        sheet.frames.push_back(p);
    }
    return true;
}

// Stops at the first bad line with its number in the error. Entries from the lines before it stay
// in the list, and a further call adds to what is there.
bool ArtList::parse(const std::string& text, std::string* error) {
    // A null error pointer is redirected to a local string, so the code below can write messages
    // without testing it.
    std::string ignored;
    if (!error) error = &ignored;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        const auto hash = raw.find('#');
        // A '#' starts a comment unless it begins a colour word ("#a0b0c0").
        std::string body = raw;
        for (std::size_t pos = hash; pos != std::string::npos; pos = body.find('#', pos + 1)) {
            // The length test must come first, since the hex check reads six characters past the
            // '#'. In "a.png #a0b0c0 OK # note" the first '#' is kept as a colour and the second
            // cuts the line.
            const bool colour =
                pos + 7 <= body.size() && (pos == 0 || body[pos - 1] == ' ') &&
                std::all_of(body.begin() + static_cast<long>(pos) + 1, body.begin() + static_cast<long>(pos) + 7,
                            [](unsigned char c) { return std::isxdigit(c) != 0; }) &&
                (pos + 7 == body.size() || body[pos + 7] == ' ');
            if (!colour) {
                body.erase(pos);
                break;
            }
        }
        const std::vector<std::string> words = splitWords(body);
        // Blank and comment-only lines are skipped before any state changes, so they may stand
        // between the frames of a sheet.
        if (words.empty()) continue;
        // Indentation is read from the raw line because splitting into words drops leading white
        // space.
        const bool indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
        const std::string& head = words[0];
        const std::string at = "line " + std::to_string(line) + ": ";
        if (indented) {
            if (!inSheet_) {
                *error = at + "a frame line (indented) must follow a sheet line";
                return false;
            }
            if (!addPieceLine(words, false, line, error)) return false;
        } else if (head == "folder") {
            // An absolute path or one containing ".." is refused, which keeps the folder relative
            // and free of upward steps.
            if (words.size() != 2 || words[1].find("..") != std::string::npos || words[1][0] == '/') {
                *error = at + "folder takes one relative folder";
                return false;
            }
            folder_ = words[1];
            inSheet_ = false;
        } else if (head == "sheet") {
            if (words.size() < 2 || !endsWith(words[1], ".plist")) {
                *error = at + "sheet takes NAME.plist [TEXTURE...]";
                return false;
            }
            Sheet s;
            s.folder = folder_;
            s.plist = words[1];
            // Six is the length of ".plist", already checked above, so "ui.plist" gets the default
            // texture "ui.png".
            s.texture = words.size() >= 3 ? words[2] : words[1].substr(0, words[1].size() - 6) + ".png";
            for (std::size_t i = 3; i < words.size(); ++i) s.extraTextures.push_back(words[i]);
            // The bound of at least 3 makes the loop run once even when no texture was written,
            // and that pass looks at the default name.
            for (std::size_t i = 2; i < std::max<std::size_t>(words.size(), 3); ++i) {
                const std::string& t = i < words.size() ? words[i] : s.texture;
                if (!endsWith(t, ".png") && !endsWith(t, ".pvr.ccz")) {
                    *error = at + "a sheet's texture is a .png or a .pvr.ccz";
                    return false;
                }
            }
            s.line = line;
            sheets_.push_back(s);
            inSheet_ = true;
        } else if (head == "picture") {
            inSheet_ = false;
            if (!addPieceLine(words, true, line, error)) return false;
        } else if (head == "anim") {
            // anim FILE.plist NAME FRAMES [DELAY]
            if (words.size() < 4 || words.size() > 5 || !endsWith(words[1], ".plist")) {
                *error = at + "anim takes FILE.plist NAME FRAMES [DELAY]";
                return false;
            }
            inSheet_ = false;
            Animation a;
            a.name = words[2];
            a.line = line;
            std::vector<std::pair<std::string, std::string>> frames;
            if (!expandBraces(words[3], &frames)) {
                *error = at + "bad brace group in " + words[3];
                return false;
            }
            for (const auto& f : frames) a.frames.push_back(f.first);
            if (words.size() == 5) {
                char* end = nullptr;
                a.delay = std::strtof(words[4].c_str(), &end);
                // A leftover character rejects words such as "0.1s". Writing the test as not
                // greater than zero also rejects NaN, which a plain "<= 0" would let through.
                if (!end || *end || !(a.delay > 0) || a.delay > 10) {
                    *error = at + "bad delay " + words[4];
                    return false;
                }
            }
            // Animations that name the same plist are gathered in one list, which keeps the folder
            // in force when its first anim line was read.
            auto it = std::find_if(animationLists_.begin(), animationLists_.end(),
                                   [&](const AnimationList& l) { return l.plist == words[1]; });
            if (it == animationLists_.end()) {
                animationLists_.push_back({folder_, words[1], {}});
                // The iterator is taken afresh because push_back may move the vector's storage.
                it = animationLists_.end() - 1;
            }
            it->animations.push_back(a);
        } else if (head == "external") {
            inSheet_ = false;
            for (std::size_t i = 1; i < words.size(); ++i) external_.insert(words[i]);
        } else {
            *error =
                at + "unknown line \"" + head + "\" (folder, sheet, picture, anim, external, or an indented frame)";
            return false;
        }
    }
    return true;
}

// A file that cannot be opened fails before parse is reached, so a null error is tested for here
// as well.
bool ArtList::parseFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return parse(s.str(), error);
}

// Gathers plists, textures, frames, pictures and external names into a fresh set, so a name listed
// twice appears once. Names of animations are not in it; providesAnimation looks those up.
std::set<std::string> ArtList::allNames() const {
    std::set<std::string> names = external_;
    for (const Sheet& s : sheets_) {
        names.insert(s.plist);
        names.insert(s.texture);
        names.insert(s.extraTextures.begin(), s.extraTextures.end());
        for (const Piece& p : s.frames) names.insert(p.name);
    }
    for (const Picture& p : pictures_) names.insert(p.piece.name);
    for (const AnimationList& l : animationLists_) names.insert(l.plist);
    return names;
}

// Builds the whole name set for one lookup; for many lookups, call allNames once and keep the
// result.
bool ArtList::provides(const std::string& name) const {
    const std::set<std::string> names = allNames();
    return names.count(name) > 0;
}

bool ArtList::providesAnimation(const std::string& name) const {
    for (const AnimationList& l : animationLists_)
        for (const Animation& a : l.animations)
            if (a.name == name) return true;
    return false;
}

// Turns a printf pattern into a regular expression and asks whether any name matches it in full.
// "btn_%02d.png" becomes btn_-?[0-9]+\.png, so the width is ignored and btn_7.png matches as well
// as btn_07.png.
bool ArtList::providesPattern(const std::string& pattern) const {
    std::string re;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            std::size_t j = i + 1;
            while (j < pattern.size() && (std::isdigit(static_cast<unsigned char>(pattern[j])) || pattern[j] == '0'))
                ++j;
            if (j < pattern.size() && (pattern[j] == 'd' || pattern[j] == 'i' || pattern[j] == 'u')) {
                re += "-?[0-9]+";
                i = j;
                continue;
            }
            if (j < pattern.size() && pattern[j] == 's') {
                re += ".*";
                i = j;
                continue;
            }
        }
        // Letters and digits must go in bare, since a backslash would give some of them a meaning,
        // as in \d. Other characters are escaped so that a dot matches only a dot; a '%' that
        // begins no handled conversion also ends up here as a literal.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') re += c;
        else re += std::string("\\") + c;
    }
    const std::regex matcher(re);
    for (const std::string& n : allNames())
        if (std::regex_match(n, matcher)) return true;
    return false;
}

}  // namespace art

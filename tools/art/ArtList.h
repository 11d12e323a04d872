// The list of every picture, sprite sheet and animation the program loads
// (tools/art/art.list), read by the art generator and by the test that
// checks it against the names the code asks for. The file's own header
// describes its lines.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace art {

// One picture: a frame of a sheet or a file of its own.
struct Piece {
    std::string name;
    int width = 0, height = 0;  // pixels of the art set; 0: the style's default
    std::string style;          // a known style (see styleNames)
    bool hasColour = false;
    uint32_t colour = 0;  // 0xRRGGBB
    std::string caption;  // UTF-8, may be empty
    bool bare = false;    // "-" on its line: no caption, not even the name's letter
    int line = 0;         // line of the list
};

struct Sheet {
    std::string folder;                      // under the asset tree
    std::string plist;                       // "base_all.plist"
    std::string texture;                     // "base_all.png" or "base_all.pvr.ccz"
    std::vector<std::string> extraTextures;  // copies under other names
    std::vector<Piece> frames;
    int line = 0;
};

struct Picture {
    std::string folder;
    Piece piece;
};

struct Animation {
    std::string name;
    std::vector<std::string> frames;
    float delay = 0.1f;
    int line = 0;
};

struct AnimationList {
    std::string folder;
    std::string plist;
    std::vector<Animation> animations;
};

class ArtList {
public:
    // Parses the list's text; false with "line N: what is wrong" on the
    // first bad line (the list is then left partly filled).
    bool parse(const std::string& text, std::string* error);
    bool parseFile(const std::string& path, std::string* error);

    const std::vector<Sheet>& sheets() const { return sheets_; }
    const std::vector<Picture>& pictures() const { return pictures_; }
    const std::vector<AnimationList>& animationLists() const { return animationLists_; }

    // Whether the list provides a file or frame of that name: a sheet, its
    // texture, a frame, a picture, an animation list or a name marked
    // external (a file the program finds elsewhere).
    bool provides(const std::string& name) const;
    bool providesAnimation(const std::string& name) const;
    // Whether some provided name fits a printf pattern ("card_%d.png": %d
    // stands for digits, %s for any text).
    bool providesPattern(const std::string& pattern) const;
    std::set<std::string> allNames() const;

    static const std::vector<std::string>& styleNames();
    static bool isStyle(const std::string& word);
    // The style a name suggests when its line gives none.
    static std::string guessStyle(const std::string& name);

private:
    bool addPieceLine(const std::vector<std::string>& words, bool picture, int line, std::string* error);

    std::string folder_;
    std::vector<Sheet> sheets_;
    std::vector<Picture> pictures_;
    std::vector<AnimationList> animationLists_;
    std::set<std::string> external_;
    bool inSheet_ = false;
};

// Expands the one brace group of a word: "num_{0..9}.png" gives ten words
// with the values "0".."9" ({01..12} keeps the zero padding), and
// "a_{x,y}.png" two. Without braces the word itself with value "".
// False for a malformed group.
bool expandBraces(const std::string& word, std::vector<std::pair<std::string, std::string>>* out);

}  // namespace art

// The art list against the code: every picture, sheet and animation name
// that the program's sources ask for must have its line in the list; and
// the generated tree must load through the engine as the list describes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/gl/Image.h"
#include "tools/art/ArtDraw.h"
#include "tools/art/ArtList.h"

namespace {

namespace fs = std::filesystem;

// Checks the art list, the generated tree and the drawing code. The list tests look up the names
// found by scanning the program's sources, and feed small texts to the parser for its errors and
// its expansion. One tree test loads the files under HUZI_ART_DIR through the engine, so the
// generator has to have run before it; the other draws each animation's frames itself and compares
// neighbours. The drawing tests count pixels of pieces drawn in memory and need neither list nor
// tree.
const char* const kListPath = HUZI_SOURCE_DIR "/tools/art/art.list";

// EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and so need
// one that returns void. After a bad line the test goes on with the part that was read.
art::ArtList loadList() {
    art::ArtList list;
    std::string error;
    EXPECT_TRUE(list.parseFile(kListPath, &error)) << error;
    return list;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One place in the sources. name is the text inside the quotes, so it may still carry a folder or
// a printf pattern; animation tells which of the list's lookups applies.
struct Use {
    std::string name;
    std::string where;  // file:line
    bool animation;
};

// String literals naming art in the program's own sources (not its tests).
std::vector<Use> namesInCode() {
    // Takes only literals without spaces, quotes or backslashes, so a message that mentions a file
    // among other words is not a name. The part before the dot may be empty: ".png" matches here
    // and is dropped by the test below.
    static const std::regex file("\"([^\"\\\\ ]*\\.(png|jpg|plist|pvr\\.ccz))\"");
    static const std::regex anim("animationByName\\(\\s*\"([^\"\\\\]+)\"");
    std::vector<Use> uses;
    for (const char* folder : {"core", "network", "hall", "framework", "game", "hall_ui", "pay", "host"}) {
        const fs::path root = fs::path(HUZI_SOURCE_DIR) / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const fs::path& p = entry.path();
            const std::string rel = fs::relative(p, HUZI_SOURCE_DIR).string();
            if (!entry.is_regular_file() || rel.find("/tests/") != std::string::npos) continue;
            if (p.extension() != ".cpp" && p.extension() != ".h") continue;
            std::istringstream text(readAll(p));
            std::string line;
            for (int n = 1; std::getline(text, line); ++n) {
                // A line of blanks only gives npos, replaced by the line's size so that substr()
                // returns an empty string instead of throwing.
                const std::string trimmed = line.substr(
                    line.find_first_not_of(" \t") == std::string::npos ? line.size() : line.find_first_not_of(" \t"));
                // Only lines that begin as a comment are passed over; a name in a comment after
                // code still counts and needs art.
                if (trimmed.rfind("//", 0) == 0) continue;
                for (auto it = std::sregex_iterator(line.begin(), line.end(), file); it != std::sregex_iterator();
                     ++it) {
                    // A literal appended to a built name (name + "s.png") is a suffix, not a name.
                    const std::string before = line.substr(0, static_cast<std::size_t>(it->position(0)));
                    const auto last = before.find_last_not_of(" \t");
                    if (last != std::string::npos && before[last] == '+') continue;
                    uses.push_back({(*it)[1], rel + ":" + std::to_string(n), false});
                }
                for (auto it = std::sregex_iterator(line.begin(), line.end(), anim); it != std::sregex_iterator(); ++it)
                    uses.push_back({(*it)[1], rel + ":" + std::to_string(n), true});
            }
        }
    }
    return uses;
}

TEST(ArtList, EveryNameTheCodeAsksForHasArt) {
    const art::ArtList list = loadList();
    std::string missing;
    for (const Use& u : namesInCode()) {
        std::string name = u.name;
        if (name.empty() || name[0] == '.') continue;  // a suffix put after a built name
        const auto slash = name.find_last_of('/');
        // The list is asked for the last part of the path: "hall/btn.png" is looked up as
        // "btn.png".
        if (slash != std::string::npos) name = name.substr(slash + 1);
        // A % marks a printf pattern, which one fitting name satisfies: "card_%d.png" does not ask
        // for every card.
        const bool found = u.animation                           ? list.providesAnimation(name)
                           : name.find('%') != std::string::npos ? list.providesPattern(name)
                                                                 : list.provides(name);
        if (!found)
            missing += "  \"" + u.name + "\" (" + u.where + "): add " +
                       (u.animation ? "an \"anim FILE.plist " + name + " FRAMES\" line"
                                    : "a line for it (a frame under its sheet, or a picture)") +
                       "\n";
    }
    EXPECT_TRUE(missing.empty()) << "names the code asks for that " << kListPath << " lacks:\n" << missing;
}

TEST(ArtList, ParseErrorsNameTheLine) {
    // Each text is a whole list. error is only the start of the expected message, so the wording
    // after it may change. The two blank lines in the anim case show that empty lines are counted
    // too.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"  orphan.png\n", "line 1: a frame line"},
        {"sheet a.plist\n  a_{1..}.png\n", "line 2: bad brace group"},
        {"sheet a.plist\n  a.plist\n", "line 2: a.plist is not a picture"},
        {"sheet a.txt\n", "line 1: sheet takes"},
        {"sheet a.plist a.gif\n", "line 1: a sheet's texture"},
        {"sheet a.plist a.pvr.ccz a.png\n  a.png\n", "line 2: the frame a.png has the name of its sheet's texture"},
        {"folder ../out\n", "line 1: folder takes"},
        {"\n\nanim a.plist x f_{1..3}.png 0\n", "line 3: bad delay"},
        {"bogus x\n", "line 1: unknown line"},
    };
    for (const auto& c : cases) {
        art::ArtList list;
        std::string error;
        EXPECT_FALSE(list.parse(c.text, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
    }
}

TEST(ArtList, LinesExpandAndProvideTheirNames) {
    art::ArtList list;
    std::string error;
    ASSERT_TRUE(
        list.parse("folder f\n"
                   "sheet s.plist s.pvr.ccz   # a sheet\n"
                   "  num_{0..2}.png 20x30 digit #ff0000 {}\n"
                   "  btn_{ok,go}.png 10x10 确定 {}\n"
                   "  pad_{08..10}.png\n"
                   "picture p.jpg\n"
                   "anim a.plist spin num_{0..2}.png 0.25\n"
                   "external shot.png\n",
                   &error))
        << error;
    ASSERT_EQ(list.sheets().size(), 1u);
    const art::Sheet& s = list.sheets()[0];
    EXPECT_EQ(s.folder, "f");
    EXPECT_EQ(s.texture, "s.pvr.ccz");
    // 3 digits, 2 buttons and 3 pads in the order of their lines: index 1 is num_1, 4 is btn_go,
    // and 5 to 7 are pad_08 to pad_10.
    ASSERT_EQ(s.frames.size(), 8u);
    EXPECT_EQ(s.frames[1].name, "num_1.png");
    EXPECT_EQ(s.frames[1].caption, "1");
    EXPECT_EQ(s.frames[1].style, "digit");
    EXPECT_TRUE(s.frames[1].hasColour);
    EXPECT_EQ(s.frames[1].colour, 0xff0000u);
    // {} in a caption stands for the value of the brace group, here go.
    EXPECT_EQ(s.frames[4].caption, "确定 go");
    EXPECT_EQ(s.frames[4].style, "button");  // guessed from the name
    EXPECT_EQ(s.frames[5].name, "pad_08.png");
    EXPECT_EQ(s.frames[7].name, "pad_10.png");
    for (const char* name : {"s.plist", "s.pvr.ccz", "num_0.png", "p.jpg", "a.plist", "shot.png"})
        EXPECT_TRUE(list.provides(name)) << name;
    EXPECT_FALSE(list.provides("num_3.png"));
    EXPECT_TRUE(list.providesAnimation("spin"));
    EXPECT_TRUE(list.providesPattern("num_%d.png"));
    EXPECT_TRUE(list.providesPattern("btn_%s.png"));
    EXPECT_FALSE(list.providesPattern("card_%d.png"));
    // Fails on the underscore: after num the pattern wants digits at once.
    EXPECT_FALSE(list.providesPattern("num%d.png"));
}

// The generated tree: every sheet loads with all its frames at their sizes,
// every animation with all its frames, every picture is a readable image.
TEST(ArtTree, SheetsPicturesAndAnimationsLoadThroughTheEngine) {
    const art::ArtList list = loadList();
    eng::Director::getInstance()->reset();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // The engine's file settings are shared by the whole process, so they are kept here and put
    // back at the end for the tests that follow.
    const std::string savedRoot = files->getResourceRoot();
    const std::vector<std::string> savedPaths = files->getSearchPaths();
    files->setResourceRoot(HUZI_ART_DIR);
    std::vector<std::string> folders;
    for (const art::Sheet& s : list.sheets())
        if (std::find(folders.begin(), folders.end(), s.folder) == folders.end()) folders.push_back(s.folder);
    files->setSearchPaths(folders);
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    // Frames left from an earlier test could let the lookups below succeed without this tree's
    // sheets.
    cache->removeSpriteFrames();
    for (const art::Sheet& s : list.sheets()) {
        const std::string dir = std::string(HUZI_ART_DIR) + "/" + s.folder + "/";
        ASSERT_TRUE(cache->addSpriteFramesWithFile(dir + s.plist)) << dir + s.plist;
        eng::Image texture;
        ASSERT_TRUE(texture.loadFile(dir + s.texture)) << dir + s.texture;
        for (const art::Piece& p : s.frames) {
            eng::SpriteFrame* f = cache->spriteFrameByName(p.name);
            ASSERT_NE(f, nullptr) << p.name << " of " << s.plist;
            int w = 0, h = 0;
            // A piece may give 0 for its size and leave it to its style, so the expected size
            // comes from pieceSize(), not from the fields.
            art::pieceSize(p, &w, &h);
            EXPECT_EQ(f->getRectInPixels().size.width, w) << p.name;
            EXPECT_EQ(f->getRectInPixels().size.height, h) << p.name;
            // The maximum is the edge just past the last pixel, so it may equal the texture's
            // size.
            EXPECT_LE(f->getRectInPixels().getMaxX(), texture.width()) << p.name;
            EXPECT_LE(f->getRectInPixels().getMaxY(), texture.height()) << p.name;
        }
    }
    for (const art::Picture& p : list.pictures()) {
        eng::Image image;
        EXPECT_TRUE(image.loadFile(std::string(HUZI_ART_DIR) + "/" + p.folder + "/" + p.piece.name)) << p.piece.name;
    }
    eng::AnimationCache* anims = eng::AnimationCache::getInstance();
    anims->removeAllAnimations();
    for (const art::AnimationList& l : list.animationLists()) {
        ASSERT_TRUE(anims->addAnimationsWithFile(std::string(HUZI_ART_DIR) + "/" + l.folder + "/" + l.plist));
        for (const art::Animation& a : l.animations) {
            eng::Animation* loaded = anims->animationByName(a.name);
            ASSERT_NE(loaded, nullptr) << a.name;
            EXPECT_EQ(loaded->getFrames().size(), a.frames.size()) << a.name;
        }
    }
    // Emptied before the old root and paths return, so later tests do not get frames or textures
    // of this tree from the caches.
    anims->removeAllAnimations();
    cache->removeSpriteFrames();
    eng::TextureCache::getInstance()->removeAllTextures();
    files->setSearchPaths(savedPaths);
    files->setResourceRoot(savedRoot);
    eng::Director::getInstance()->reset();  // drains what was autoreleased
}

// One animation's frames follow each other visibly: no two neighbours are
// the same picture.
TEST(ArtTree, AnimationFramesVisiblyDiffer) {
    const art::ArtList list = loadList();
    std::map<std::string, const art::Piece*> pieces;
    for (const art::Sheet& s : list.sheets())
        for (const art::Piece& p : s.frames) pieces.emplace(p.name, &p);
    for (const art::AnimationList& l : list.animationLists())
        for (const art::Animation& a : l.animations) {
            // New for each animation, so its first frame is not compared with the last one of the
            // animation before. Last and first of the same animation are not compared either.
            eng::Image previous;
            for (const std::string& f : a.frames) {
                auto it = pieces.find(f);
                ASSERT_NE(it, pieces.end()) << f << " of " << a.name;
                eng::Image image = art::drawPiece(*it->second);
                if (!previous.empty()) {
                    // Equal width and equal pixels together mean the same picture: with the same
                    // number of pixels the heights are then equal too.
                    EXPECT_FALSE(image.width() == previous.width() && image.pixels() == previous.pixels())
                        << f << " of " << a.name << " (line " << a.line << ") looks like the frame before it";
                }
                previous = std::move(image);
            }
        }
}

// Cards: 2, 7 and 10 of both shapes in red ink, every other face in black.
TEST(ArtDraw, CardFacesAreWrittenAsTheGameWritesThem) {
    // 1 to 10 are one shape, 11 to 20 the other; 0 is no card.
    EXPECT_EQ(art::cardFaceText(1), "一");
    EXPECT_EQ(art::cardFaceText(10), "十");
    EXPECT_EQ(art::cardFaceText(11), "壹");
    EXPECT_EQ(art::cardFaceText(20), "拾");
    EXPECT_EQ(art::cardFaceText(0), "?");
    for (int face = 1; face <= 20; ++face) {
        art::Piece p;
        p.name = "card.png";
        p.style = "card";
        p.width = 40;
        p.height = 60;
        p.caption = std::to_string(face);
        const eng::Image img = art::drawPiece(p);
        int red = 0, black = 0;
        for (const eng::Pixel& px : img.pixels()) {
            // Faint pixels are not counted, and neither are colours that lie between the two
            // ranges below.
            if (px.a < 200) continue;
            if (px.r > 150 && px.g < 80 && px.b < 80) ++red;
            if (px.r < 60 && px.g < 60 && px.b < 60) ++black;
        }
        // Both shapes share the values 1 to 10: face 17 gives 16 % 10 + 1 = 7, so red, and face 20
        // gives 10, red as well.
        const int value = (face - 1) % 10 + 1;
        const bool wantRed = value == 2 || value == 7 || value == 10;
        EXPECT_EQ(art::cardFaceIsRed(face), wantRed) << face;
        if (wantRed) {
            EXPECT_GT(red, 20) << face;
            // A few dark pixels are allowed in a red face, but no red one in a black face.
            EXPECT_LT(black, 5) << face;
        } else {
            EXPECT_GT(black, 20) << face;
            EXPECT_EQ(red, 0) << face;
        }
    }
}

TEST(ArtDraw, PlacedTextsLandOnTheirSpotAndLeaveTheCaption) {
    // Texts written where they are placed; the rest is still the caption.
    const auto differingIn = [](const eng::Image& a, const eng::Image& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        // Both images must cover the box; x1 and y1 are excluded. Transparency is not compared.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const eng::Pixel p = a.at(x, y), q = b.at(x, y);
                n += p.r != q.r || p.g != q.g || p.b != q.b;
            }
        return n;
    };
    art::Piece p;
    p.name = "board.png";
    p.style = "panel";
    p.width = 300;
    p.height = 200;
    const eng::Image plain = art::drawPiece(p);
    p.caption = "音乐@60,150";
    const eng::Image placed = art::drawPiece(p);
    // The box is centred on the spot: 60 plus or minus 30 across, 150 plus or minus 15 down.
    EXPECT_GT(differingIn(plain, placed, 30, 135, 90, 165), 20);
    EXPECT_EQ(differingIn(plain, placed, 0, 0, 300, 120), 0) << "no caption at the top";
    p.caption = "标题 音乐@60,150";
    // Compared with placed, which has the same text at 60,150, so a difference in the top rows
    // comes from the caption alone.
    EXPECT_GT(differingIn(placed, art::drawPiece(p), 0, 0, 300, 60), 20) << "the caption stays";
}

}  // namespace

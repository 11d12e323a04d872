// Art generator: writes every sprite sheet (.plist with its .png or
// .pvr.ccz texture), single picture and animation list of the art list into
// an asset tree.
//   artgen LIST OUTDIR
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/gl/Image.h"
#include "tools/art/ArtDraw.h"
#include "tools/art/ArtList.h"

namespace {

// Draws the art list's pieces and writes them out in a fixed order. main first turns the animation
// lists into plist text, because one that shares a sheet's plist name has to be ready before that
// sheet is written. Worker threads then handle sheets and pictures: a sheet's pieces are drawn,
// packed, copied into one texture and described by a plist built from the same positions. Only
// after every job has succeeded are the leftovers of an earlier run removed.
constexpr int kPadding = 2;
constexpr int kMaxSheetWidth = 2048;

// One frame while its sheet is being built. piece points into the parsed list, which has to
// outlive it; pack() sets x and y.
struct Placed {
    const art::Piece* piece;
    eng::Image image;
    int x = 0, y = 0;
};

// Quotes stay as they are, because the result is only put between tags, never into an attribute.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// Leaves plist and dict open; whoever uses it has to append the entries and then both closing
// tags.
const char* kPlistHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n";

bool writeText(const std::string& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return eng::FileUtils::getInstance()->writeFileAtomically(path, text);
}

// An empty encoding counts as a failure, so no empty file replaces an existing one.
bool writeImage(const std::string& path, const eng::Image& image, bool pvr) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string data = pvr ? image.encodePVRCCZ() : image.encodePNG();
    return !data.empty() && eng::FileUtils::getInstance()->writeFileAtomically(path, data);
}

// The size test comes first because the subtraction is unsigned: "a.png" (5) against ".pvr.ccz"
// (8) would wrap to a huge position and compare() would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Shelf packing, tallest first: rows of frames left to right.
void pack(std::vector<Placed>& frames, int* width, int* height) {
    int widest = 1;
    long area = 0;
    for (const Placed& f : frames) {
        // The padding lies to the right of and below each frame, which keeps neighbours at least
        // two pixels apart.
        widest = std::max(widest, f.image.width() + kPadding);
        area += long(f.image.width() + kPadding) * (f.image.height() + kPadding);
    }
    // Doubles from 64 until the widest frame fits and the square holds the summed area; the width
    // limit stops only the growth for area. Three frames of 100x50 take 102x52 each, 15912 in all:
    // 64 is too narrow, 128 is wide enough and 128*128 = 16384 covers the area. Two in a row would
    // need 204, so each gets its own row and the height becomes 156.
    int w = 64;
    while (w < widest || (long(w) * w < area && w < kMaxSheetWidth)) w *= 2;
    // Sorts pointers rather than the frames, so the caller's vector keeps the list's order for the
    // plist while x and y are still written into it.
    std::vector<Placed*> order;
    for (Placed& f : frames) order.push_back(&f);
    // Being stable, the sort leaves frames of equal height in list order, so the layout depends on
    // the list alone.
    std::stable_sort(order.begin(), order.end(),
                     [](const Placed* a, const Placed* b) { return a->image.height() > b->image.height(); });
    // With no frames the loop is skipped and the result is 64x1, never a zero height.
    int x = 0, y = 0, rowH = 0;
    for (Placed* f : order) {
        const int fw = f->image.width() + kPadding, fh = f->image.height() + kPadding;
        // Since w is at least widest, a frame moved to a new row fits at x = 0.
        if (x + fw > w) {
            x = 0;
            y += rowH;
            rowH = 0;
        }
        f->x = x;
        f->y = y;
        x += fw;
        rowH = std::max(rowH, fh);
    }
    *width = w;
    *height = std::max(1, y + rowH);
}

// frames must already be packed, and w and h must be the size pack() gave, or the rectangles point
// at the wrong pixels. The animations text may be empty.
std::string sheetPlist(const art::Sheet& sheet, const std::vector<Placed>& frames, int w, int h,
                       const std::string& animations) {
    std::ostringstream o;
    o << kPlistHead << "    <key>frames</key>\n    <dict>\n";
    for (const Placed& f : frames) {
        const int fw = f.image.width(), fh = f.image.height();
        o << "        <key>" << xmlEscape(f.piece->name) << "</key>\n        <dict>\n"
          << "            <key>frame</key>\n            <string>{{" << f.x << "," << f.y << "},{" << fw << "," << fh
          << "}}</string>\n"
          << "            <key>offset</key>\n            <string>{0,0}</string>\n"
          << "            <key>rotated</key>\n            <false/>\n"
          << "            <key>sourceColorRect</key>\n            <string>{{0,0},{" << fw << "," << fh
          << "}}</string>\n"
          << "            <key>sourceSize</key>\n            <string>{" << fw << "," << fh << "}</string>\n"
          << "        </dict>\n";
    }
    o << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
      << "        <key>format</key>\n        <integer>2</integer>\n"
      << "        <key>size</key>\n        <string>{" << w << "," << h << "}</string>\n"
      << "        <key>textureFileName</key>\n        <string>" << xmlEscape(sheet.texture) << "</string>\n"
      << "    </dict>\n"
      << animations << "</dict>\n</plist>\n";
    return o.str();
}

bool writeSheet(const art::Sheet& sheet, const std::string& animations, const std::string& out, std::string* error) {
    std::vector<Placed> frames;
    frames.reserve(sheet.frames.size());
    for (const art::Piece& p : sheet.frames) frames.push_back({&p, art::drawPiece(p)});
    int w = 0, h = 0;
    pack(frames, &w, &h);
    eng::Image texture(w, h);
    for (const Placed& f : frames)
        for (int y = 0; y < f.image.height(); ++y)
            for (int x = 0; x < f.image.width(); ++x) texture.set(f.x + x, f.y + y, f.image.at(x, y));
    const std::string dir = out + "/" + sheet.folder + "/";
    // The copies get the same pixels as the main texture, each in the format its own name asks
    // for, so one sheet can have both a .pvr.ccz and a .png.
    std::vector<std::string> textures = sheet.extraTextures;
    textures.insert(textures.begin(), sheet.texture);
    for (const std::string& t : textures)
        if (!writeImage(dir + t, texture, endsWith(t, ".pvr.ccz"))) {
            *error = "cannot write " + dir + t;
            return false;
        }
    if (!writeText(dir + sheet.plist, sheetPlist(sheet, frames, w, h, animations))) {
        *error = "cannot write " + dir + sheet.plist;
        return false;
    }
    // Each frame is also a picture file of its own, for code that loads it by file name.
    for (const Placed& f : frames)
        if (!writeImage(dir + f.piece->name, f.image, false)) {
            *error = "cannot write " + dir + f.piece->name;
            return false;
        }
    return true;
}

// The "animations" and "properties" entries of an animation list.
bool animationEntries(const art::ArtList& list, const art::AnimationList& anims, std::string* xml, std::string* error) {
    // emplace keeps the first entry, so a frame name held by two sheets counts as belonging to the
    // earlier one in the list.
    std::map<std::string, std::string> sheetOf;  // frame -> sheet
    for (const art::Sheet& s : list.sheets())
        for (const art::Piece& p : s.frames) sheetOf.emplace(p.name, s.plist);
    std::vector<std::string> sheets;
    std::ostringstream o;
    o << "    <key>animations</key>\n    <dict>\n";
    for (const art::Animation& a : anims.animations) {
        o << "        <key>" << xmlEscape(a.name) << "</key>\n        <dict>\n"
          << "            <key>delayPerUnit</key>\n            <real>" << a.delay << "</real>\n"
          << "            <key>loops</key>\n            <integer>1</integer>\n"
          << "            <key>restoreOriginalFrame</key>\n            <false/>\n"
          << "            <key>frames</key>\n            <array>\n";
        for (const std::string& f : a.frames) {
            auto it = sheetOf.find(f);
            // On a missing frame the half-built text is dropped: xml is set only on success, and
            // error names the animation's line.
            if (it == sheetOf.end()) {
                *error = "line " + std::to_string(a.line) + ": animation " + a.name + " uses the frame " + f +
                         ", which no sheet of the list holds";
                return false;
            }
            if (std::find(sheets.begin(), sheets.end(), it->second) == sheets.end()) sheets.push_back(it->second);
            o << "                <dict>\n                    <key>spriteframe</key>\n                    <string>"
              << xmlEscape(f) << "</string>\n                    <key>delayUnits</key>\n"
              << "                    <integer>1</integer>\n                </dict>\n";
        }
        o << "            </array>\n        </dict>\n";
    }
    o << "    </dict>\n    <key>properties</key>\n    <dict>\n        <key>format</key>\n"
      << "        <integer>2</integer>\n        <key>spritesheets</key>\n        <array>\n";
    for (const std::string& s : sheets) o << "            <string>" << xmlEscape(s) << "</string>\n";
    o << "        </array>\n    </dict>\n";
    *xml = o.str();
    return true;
}

const art::Sheet* sheetNamed(const art::ArtList& list, const std::string& plist) {
    for (const art::Sheet& s : list.sheets())
        if (s.plist == plist) return &s;
    return nullptr;
}

// Every file the list makes, relative to the tree.
std::set<std::string> filesOf(const art::ArtList& list) {
    // These paths have to be formed just as the writers form them, without the tree's root,
    // because removeStale() compares them as text.
    std::set<std::string> files;
    for (const art::Sheet& s : list.sheets()) {
        files.insert(s.folder + "/" + s.plist);
        files.insert(s.folder + "/" + s.texture);
        for (const std::string& t : s.extraTextures) files.insert(s.folder + "/" + t);
        for (const art::Piece& p : s.frames) files.insert(s.folder + "/" + p.name);
    }
    for (const art::Picture& p : list.pictures()) files.insert(p.folder + "/" + p.piece.name);
    for (const art::AnimationList& a : list.animationLists()) files.insert(a.folder + "/" + a.plist);
    return files;
}

// Removes what an earlier run wrote and this list no longer makes (the
// manifest .artgen_files keeps what was written), then records this run's.
void removeStale(const art::ArtList& list, const std::string& out) {
    const std::string manifest = out + "/.artgen_files";
    const std::set<std::string> now = filesOf(list);
    std::ifstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        // Skips blank lines, files still made and paths containing "..", which could lead out of
        // the tree.
        if (line.empty() || now.count(line) || line.find("..") != std::string::npos) continue;
        std::error_code ec;
        std::filesystem::remove(out + "/" + line, ec);
    }
    std::string text;
    for (const std::string& f : now) text += f + "\n";
    eng::FileUtils::getInstance()->writeFileAtomically(manifest, text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: artgen LIST OUTDIR\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    art::ArtList list;
    std::string error;
    if (!list.parseFile(argv[1], &error)) {
        std::fprintf(stderr, "artgen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string out = argv[2];

    // Animation lists; one named like a sheet goes into that sheet's file.
    std::map<std::string, std::string> animationsOfSheet;
    for (const art::AnimationList& a : list.animationLists()) {
        std::string xml;
        if (!animationEntries(list, a, &xml, &error)) {
            std::fprintf(stderr, "artgen: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        // The text waits in the map until the sheet's job picks it up. The sheet's plist is
        // written whole, so a file written here under the same path would be replaced.
        if (sheetNamed(list, a.plist)) {
            animationsOfSheet[a.plist] = xml;
            continue;
        }
        const std::string path = out + "/" + a.folder + "/" + a.plist;
        if (!writeText(path, std::string(kPlistHead) + xml + "</dict>\n</plist>\n")) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }

    // Sheets and pictures are drawn on a few threads; each writes its own files.
    struct Job {
        // Exactly one of the two pointers is set, and the worker branches on sheet. They point
        // into list, which stays unchanged while the threads run.
        const art::Sheet* sheet = nullptr;
        const art::Picture* picture = nullptr;
    };
    std::vector<Job> jobs;
    for (const art::Sheet& s : list.sheets()) jobs.push_back({&s, nullptr});
    for (const art::Picture& p : list.pictures()) jobs.push_back({nullptr, &p});
    // hardware_concurrency() may return 0 when it cannot tell, hence the lower bound of one.
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    // One slot per thread, so a worker writes its own without a lock. A slot keeps the thread's
    // last failure; the other jobs still run.
    std::vector<std::string> errors(threads);
    std::vector<std::thread> pool;
    std::atomic<std::size_t> nextJob{0};
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            // Each increment hands an index to one thread only, so no job is done twice, and a big
            // sheet holds up just the thread that draws it.
            for (std::size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
                std::string e;
                if (jobs[i].sheet) {
                    const auto anims = animationsOfSheet.find(jobs[i].sheet->plist);
                    const std::string none;
                    if (!writeSheet(*jobs[i].sheet, anims == animationsOfSheet.end() ? none : anims->second, out, &e))
                        errors[t] = e;
                } else {
                    const art::Picture& p = *jobs[i].picture;
                    const std::string path = out + "/" + p.folder + "/" + p.piece.name;
                    // A .jpg name gets PNG data: the engine tells the two apart by their bytes.
                    if (!writeImage(path, art::drawPiece(p.piece), false)) errors[t] = "cannot write " + path;
                }
            }
        });
    }
    // The error slots may be read only after the join.
    for (std::thread& t : pool) t.join();
    for (const std::string& e : errors)
        if (!e.empty()) {
            std::fprintf(stderr, "artgen: %s\n", e.c_str());
            return 1;
        }
    // Not reached after a failure, so a failed run deletes nothing here and keeps the old
    // manifest.
    removeStale(list, out);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("artgen: %zu sheets, %zu pictures, %zu animation lists in %.0f ms\n", list.sheets().size(),
                list.pictures().size(), list.animationLists().size(), ms);
    return 0;
}

/*
 * Finds and reads resource files, creates folders and replaces files through POSIX calls. Reads by
 * name go through fullPathForFilename, while writes, removals and folder checks take their path
 * exactly as given. Atomic writes and the later clean-up are tied together by the temporary name
 * pattern: a change to one side must be made in the other. The clean-up goes by name alone, so it
 * must not run while a write is under way in the same folder.
 */
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace eng {

namespace {

std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p.push_back('/');
    return p;
}

std::string joinPath(const std::string& a, const std::string& b) {
    // An empty folder adds no slash, so the name stays relative to the current directory instead
    // of starting at "/".
    if (a.empty()) return b;
    return withSlash(a) + b;
}

std::string parentOf(const std::string& path) {
    const auto pos = path.find_last_of('/');
    // "a" gives ".", "/a" gives "/" and "/a/b" gives "/a", so the result can be opened as a folder
    // in each case.
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return path.substr(0, pos);
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was taken. A call
        // interrupted by a signal wrote nothing and is repeated.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Created on first use and never deleted, so it can still be used while other static objects
    // are destroyed.
    static FileUtils* instance = new FileUtils();
    return instance;
}

FileUtils::FileUtils() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to /tmp. The folder is only named here; setWritablePath is
    // what creates one.
    writablePath_ = withSlash(std::string(home && *home ? home : "/tmp") + "/.huzi");
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }

void FileUtils::addSearchPath(const std::string& path) { searchPaths_.push_back(path); }

void FileUtils::setResourceRoot(const std::string& root) { resourceRoot_ = root; }

bool FileUtils::isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (isAbsolutePath(name)) return isRegularFile(name) ? name : "";
    // The first hit wins, so a file in an earlier search path hides one of the same name in a
    // later path or in the root. Nothing is cached: each lookup asks the file system again.
    for (const auto& sp : searchPaths_) {
        const std::string dir = isAbsolutePath(sp) ? sp : joinPath(resourceRoot_, sp);
        const std::string candidate = joinPath(dir, name);
        if (isRegularFile(candidate)) return candidate;
    }
    const std::string candidate = joinPath(resourceRoot_, name);
    if (isRegularFile(candidate)) return candidate;
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileUtils::getFileData(const std::string& name, bool* ok) const {
    // Cleared first so that each early return reports failure. An empty file also gives "", but
    // with *ok set to true.
    if (ok) *ok = false;
    const std::string full = fullPathForFilename(name);
    if (full.empty()) return "";
    FILE* f = std::fopen(full.c_str(), "rb");
    if (!f) return "";
    std::string out;
    char buf[16384];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose. After an error the part already read is dropped.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return "";
    if (ok) *ok = true;
    return out;
}

std::string FileUtils::getWritablePath() const { return writablePath_; }

void FileUtils::setWritablePath(const std::string& path) {
    writablePath_ = withSlash(path);
    createDirectory(writablePath_);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string cur;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Starting at pos + 1 steps over a leading slash. "/a/b" is handled as "/a" and then, when
        // no slash is left, as the whole path, which ends the loop.
        pos = path.find('/', pos + 1);
        cur = path.substr(0, pos);
        if (cur.empty() || isDirectoryExist(cur)) continue;
        // EEXIST is accepted because another process may create the folder after the check above.
        // If a plain file has that name, the final check returns false.
        if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return isDirectoryExist(path);
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& data) const {
    if (path.empty() || path.back() == '/') return false;
    // The temporary file lies in the target's folder because rename replaces a file atomically
    // only within one file system. mkstemp overwrites the six X characters in this string.
    std::string tmpl = path + kTemporaryMark + "XXXXXX";
    const int fd = ::mkstemp(&tmpl[0]);
    if (fd < 0) return false;
    // mkstemp creates the file 0600; give it the usual mode of a data file.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    // close can be the first call to report a failed write, so its result decides whether the
    // rename may happen.
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        // unlink may change errno, so the value from before the clean-up is put back for the
        // caller.
        const int error = errno;
        ::unlink(tmpl.c_str());
        errno = error;
        return false;
    }
    // Make the rename itself durable.
    const int dfd = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    // The new content is already in place here, so failing to open or sync the folder does not
    // turn the result into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool FileUtils::isTemporaryName(const std::string& name) {
    const std::size_t mark = std::strlen(kTemporaryMark);
    constexpr std::size_t kRandom = 6;  // the XXXXXX of mkstemp
    // The extra 1 asks for at least one character before the mark. "a.huzi-tmp-Ab12Cd" has 17
    // characters, 1 + 10 + 6, and just passes, with the mark at index 1.
    if (name.size() < mark + kRandom + 1) return false;
    const std::size_t at = name.size() - kRandom - mark;
    if (name.compare(at, mark, kTemporaryMark) != 0) return false;
    for (std::size_t i = name.size() - kRandom; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

int FileUtils::removeTemporaryFiles(const std::string& folder) const {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    // A folder that is missing or cannot be opened sets ec, so the loop does not run and the
    // result is 0.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        // Kept apart from ec, so trouble with one entry skips that entry instead of ending the
        // walk.
        std::error_code typeError;
        // is_regular_file looks through a link at its target, so links to files need the second
        // test to be left alone.
        if (!entry.is_regular_file(typeError) || entry.is_symlink(typeError)) continue;
        if (!isTemporaryName(entry.path().filename().string())) continue;
        if (fs::remove(entry.path(), typeError)) ++removed;
    }
    return removed;
}

bool FileUtils::removeFile(const std::string& path) const { return ::unlink(path.c_str()) == 0; }

}  // namespace eng

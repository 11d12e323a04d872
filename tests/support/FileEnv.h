// A fresh temporary folder for one test, with the engine's file utility
// pointed at it: resources under <tmp>/res (search paths as the program
// sets them), the writable folder at <tmp>/writable. The previous file
// settings come back when the object goes, and the folder is removed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"

namespace testsupport {

class FileEnv {
public:
    explicit FileEnv(const std::string& resourceRoot = "") {
        std::string tmpl = (std::filesystem::temp_directory_path() / "huzi-test-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        const char* made = ::mkdtemp(buf.data());
        dir_ = made ? made : "";
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        savedRoot_ = fu->getResourceRoot();
        savedPaths_ = fu->getSearchPaths();
        savedWritable_ = fu->getWritablePath();
        fu->setResourceRoot(resourceRoot.empty() ? dir_ + "/res" : resourceRoot);
        std::vector<std::string> paths = {"norle", "game", "norle/854x480", "game/854x480"};
#ifdef HUZI_ART_DIR
        // Then the generated art, for what the test's own resources lack.
        for (const char* folder : {"/norle/854x480", "/game/854x480"})
            paths.push_back(std::string(HUZI_ART_DIR) + folder);
#endif
        fu->setSearchPaths(paths);
        fu->setWritablePath(dir_ + "/writable");
    }
    FileEnv(const FileEnv&) = delete;
    FileEnv& operator=(const FileEnv&) = delete;
    ~FileEnv() {
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        fu->setResourceRoot(savedRoot_);
        fu->setSearchPaths(savedPaths_);
        fu->setWritablePath(savedWritable_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    const std::string& dir() const { return dir_; }
    std::string writable() const { return eng::FileUtils::getInstance()->getWritablePath(); }

    // Writes a packed resource, e.g. resource("norle/mconfig.json", text).
    std::string resource(const std::string& rel, const std::string& data) const {
        return write(dir_ + "/res/" + rel, data);
    }
    // Writes a file in the writable folder.
    std::string writableFile(const std::string& name, const std::string& data) const {
        return write(writable() + name, data);
    }
    // Writes any path below the temporary folder.
    std::string file(const std::string& rel, const std::string& data) const { return write(dir_ + "/" + rel, data); }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

private:
    static std::string write(const std::string& path, const std::string& data) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        return path;
    }

    std::string dir_;
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
    std::string savedWritable_;
};

}  // namespace testsupport

// A fresh temporary folder for one test, removed with its content afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace engtest {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "engtest.XXXXXX").string();
        char* p = ::mkdtemp(&tmpl[0]);
        path_ = p ? std::string(p) + "/" : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Folder name, ending in "/".
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace engtest

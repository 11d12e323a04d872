// File access for the engine: packed resources found through search paths
// under a resource root, and the writable folder for the program's own files.
#pragma once

#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Search paths are relative to the resource root (absolute ones are kept
    // as they are). Resolution tries each in order, then the root itself.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Folder holding the packed resources (default: the current directory).
    void setResourceRoot(const std::string& root);
    const std::string& getResourceRoot() const { return resourceRoot_; }

    // Absolute names are returned as they are when the file exists; relative
    // names are looked up through the search paths. "" when not found.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& path) const;

    // Whole file, binary. *ok (when given) tells whether it could be read;
    // an unreadable file gives "".
    std::string getFileData(const std::string& name, bool* ok = nullptr) const;

    // Writable folder, always ending in "/". Created on demand when set.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // Replaces path with data: a temporary file beside it is written, synced
    // and renamed over it, so readers see either the old or the new content.
    // The temporary file is named path + kTemporaryMark + six characters.
    bool writeFileAtomically(const std::string& path, const std::string& data) const;
    static constexpr const char* kTemporaryMark = ".huzi-tmp-";
    // Whether a file name is one of writeFileAtomically's temporary names.
    static bool isTemporaryName(const std::string& name);
    // Removes the temporary files that interrupted atomic writes left in the
    // folder and its subfolders (symbolic links are not followed); the
    // number removed.
    int removeTemporaryFiles(const std::string& folder) const;
    bool removeFile(const std::string& path) const;
    // Creates the folder and its parents; true when it exists afterwards.
    bool createDirectory(const std::string& path) const;

    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

private:
    FileUtils();
    static bool isRegularFile(const std::string& path);

    std::vector<std::string> searchPaths_;
    std::string resourceRoot_;
    std::string writablePath_;
};

}  // namespace eng

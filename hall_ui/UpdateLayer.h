// The self-update dialog. What the rest of the program uses of it: the
// download folder and its clean-up.
#pragma once

#include <string>

class CUpdateLayer {
public:
    // The host's common file folder + the package name + "/".
    static void getDownloadDestPath(std::string& out);
    // Deletes "download.apk" and "download.patch" from the download folder,
    // and "oldpackage.apk" too when asked; missing files are ignored.
    static void cleanupDownloadPath(bool withOldPackage);
};

#include "hall_ui/UpdateLayer.h"

#include "core/JniUtils.h"
#include "engine/FileUtils.h"

void CUpdateLayer::getDownloadDestPath(std::string& out) {
    const char* common = JniUtils_getCommonFilePath();
    const char* package = JniUtils_getPackageName();
    out = std::string(common ? common : "") + (package ? package : "") + "/";
}

void CUpdateLayer::cleanupDownloadPath(bool withOldPackage) {
    // Without the host's folder there is no download folder to clean.
    const char* common = JniUtils_getCommonFilePath();
    if (!common || !*common) return;
    std::string folder;
    getDownloadDestPath(folder);
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->removeFile(folder + "download.apk");
    files->removeFile(folder + "download.patch");
    if (withOldPackage) files->removeFile(folder + "oldpackage.apk");
}

// The self-update dialog: offers the update, finds a package on the download
// server (a patch against the installed package, then the recommender's full
// package, then the official one), downloads it on a worker thread, checks it
// against the published MD5 list, has the host patch or install it, and falls
// back to the next kind after each failure. The kind under way is kept in the
// settings so that a download resumes after a restart.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "hall_ui/CurlDown.h"

namespace eng {
class HttpClient;
class HttpResponse;
class ProgressTimer;
}  // namespace eng
class NumberLabel;

class UpdateLayerListener {
public:
    virtual void LoadUpdateLayerFinished() = 0;
    virtual void OnCloseUpdateLayer() = 0;
    virtual void OnCloseLayerWithError(const char* text) = 0;
    virtual void OnQuitGame() = 0;

protected:
    ~UpdateLayerListener() = default;
};

enum tagUpdateErrorInfoENUM {
    kUpdateStorageLimited = 1,
    kUpdateFileNotFound = 2,
    kUpdateOfficialApkError = 3,
    kUpdatePatchRenameError = 4,
    kUpdatePatchFailed = 5,
    kUpdateRecommenderApkError = 6,
};

class CUpdateLayer : public eng::LayerColor, public CurlDownDelegate {
public:
    static constexpr int kTagCancel = 1;
    static constexpr int kTagUpdate = 2;
    static constexpr int kTagQuit = 3;
    static constexpr int kTagAlertIcon = 4;
    static constexpr int kTagAlertText = 5;
    static constexpr int kTouchPriority = -11128;
    static constexpr const char* kDownloadTypeKey = "downloadType";
    static constexpr const char* kRemindUpdateKey = "remindupdate";
    enum Mode { kModeNone = 0, kModePatch = 1, kModeRecommender = 2, kModeOfficial = 3 };

    static CUpdateLayer* create(const char* serverUrl, const char* serverVersion, int updateWay, bool skippable,
                                const char* description);
    CUpdateLayer(const char* serverUrl, const char* serverVersion, int updateWay, bool skippable,
                 const char* description);
    ~CUpdateLayer() override;
    bool init() override;
    void SetUpdateLayerListener(UpdateLayerListener* listener) { m_pListener = listener; }

    // The host's common file folder + the package name + "/".
    static void getDownloadDestPath(std::string& out);
    // Deletes "download.apk" and "download.patch" from the download folder,
    // and "oldpackage.apk" too when asked; missing files are ignored.
    static void cleanupDownloadPath(bool withOldPackage);
    static std::string GetCurrentDownloadFileName();
    static bool isFileExist(const std::string& path);
    static bool isWebFileExist(std::string url, double& length);
    static bool checkMD5(const std::string& path, const std::string& digest);
    static std::string getMD5String(const std::string& list, const std::string& key);
    bool checkMD5WithKey(const std::string& path, const std::string& key) const;

    // Package URLs.
    std::string patchUrl() const;
    std::string recommenderUrl() const;
    std::string officialUrl() const;
    std::string md5ListUrl() const;
    static std::string recommenderKey();
    static std::string officialKey();

    // Buttons and steps.
    void onDownloadClicked(eng::Ref*);
    void onDownloadCancelClicked(eng::Ref*);
    void onDownloadQuitClicked(eng::Ref*);
    void downloadStart(float);
    void updateUI(float);
    void downloadSuccess(float);
    void downloadError(float);
    void patchFailed(float);
    void neverFoundPackage(float);
    void hideAlertInfo(float);
    void showAlertInfo(const char* text, float seconds);
    void updateFailed(int code);
    void startDownLoad(bool restart);
    void requestMD5();
    void onMD5FileDownloadCompleted(eng::HttpClient*, eng::HttpResponse* response);
    void patch();
    void onFinishPatch(void* result);
    void threadStart();
    bool isExternalMemoryFull(double bytes);
    void CloseLoginLayer();
    void onQuitGame();

    // CurlDownDelegate (worker thread).
    void onError(int code) override;
    void onProgress(double percent, void* downloader, std::string path) override;
    void onSuccess(std::string path) override;

    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }
    void onExit() override;

    double getPercent() const;
    bool isStopRequested() const;
    const std::string& getMD5List() const { return m_strMD5List; }
    bool isWorkerRunning() const { return m_bWorker; }
    eng::Node* getProgressBackground() const { return m_pProgressBg; }
    // The description lines shown (at most four).
    int getDescriptionLineCount() const;
    eng::Label* getDescriptionLine(int i) const { return i >= 0 && i < 4 ? m_pLines[i] : nullptr; }

    static std::string m_strServerURL;
    static std::string m_strGameServerVersion;
    static std::string m_strDownDestPath;
    static std::string m_strDownloadApkPath;
    static bool m_bFullApkDownload;
    static bool m_bOfficialApk;
    static int m_nDownloadMode;

private:
    // A kind of package and where it is.
    struct Candidate {
        int mode;
        std::string url;
    };
    // Probes the candidates in order on a worker; the first found is handed
    // to onPackageProbed on the main thread.
    void probeStart(std::vector<Candidate> candidates);
    void onPackageProbed(const Candidate& found, double length);
    // The MD5 list holds digests (a JSON object with members).
    bool hasDigests() const;
    void startPreDownloadStatus();
    void startDownloadStatus();
    void startPatchStatus();
    void setDownloadType(int type);
    // Installs a complete package when it matches the list under one of the keys.
    bool installIfValid(const std::string& path, bool recommenderKeyFirst, bool officialToo);

    CurlDown* m_pDownloader = nullptr;
    UpdateLayerListener* m_pListener = nullptr;
    bool m_bSkippable = false;
    std::string m_strDescription;
    std::string m_strMD5List;
    bool m_bNoVersion = false;
    eng::ProgressTimer* m_pProgress = nullptr;
    eng::Sprite* m_pPercentSign = nullptr;
    NumberLabel* m_pPercentNumber = nullptr;
    eng::Sprite* m_pPatchBar = nullptr;
    eng::Sprite* m_pProgressBg = nullptr;
    eng::Sprite* m_pWaiting = nullptr;
    eng::Sprite* m_pPreparing = nullptr;
    eng::Sprite* m_pDownloading = nullptr;
    eng::Sprite* m_pInstalling = nullptr;
    eng::Label* m_pLines[4] = {};
    double m_dPercent = 0;
    bool m_bStop = false;
    bool m_bWorker = false;
    bool m_bMD5Requested = false;
    static std::mutex& mutex();
};

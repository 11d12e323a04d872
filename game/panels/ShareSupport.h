// What the table's share popups and result dialogs share: pictures saved to
// the host's shared-storage folder for the sharing kit (a screenshot, the
// logo copy that link shares show) and the result handler that logs a
// share's outcome.
#pragma once

#include <string>

#include "engine/plugin/ShareKit.h"

namespace eng {
class Node;
}

namespace share_support {

constexpr const char* kScreenshotName = "screenshot.png";
constexpr const char* kLogoCopySuffix = "_shareLogoCopy.png";
// The packed logo most link shares show ("sharelogo.png").
constexpr const char* kCommonLogoStem = "sharelogo";

// The host's shared-storage folder, ending in '/'; "" when the host has none.
std::string sharedFolder();

// Draws the node (placed by its own position) into a picture of the size
// and writes it atomically as the shared folder's screenshot. The path, or
// "" (with a log line) when the host has no folder or the file cannot be
// written, so that no empty or stale picture is shared.
std::string saveScreenshot(eng::Node* node, int width, int height);

// The file name of a packed picture's logo copy, one per picture: the
// game's nickname text and kLogoCopySuffix for the common logo, with the
// picture's name between them for any other.
std::string logoCopyName(const char* picture);
// The picture's logo copy in the shared folder, drawn from the packed
// picture and written atomically when the file is missing or shows anything
// else; a copy that shows the picture is used as it is. "" (with a log
// line) when there is no folder, the picture is missing or the copy cannot
// be written.
std::string ensureLogoCopy(const char* picture);

// Logs "分享成功" or "分享失败" and the analytics event of the state (1
// success, 2 failure); other states do nothing.
eng::ShareResultHandler resultLogger(const char* successEvent, const char* failureEvent);

// Hands the content to the sharing kit on the platform with the logger.
void share(int platform, const eng::ShareDict& content, const char* successEvent, const char* failureEvent);

// The text of a text id ("" when unknown).
std::string text(const char* id);

}  // namespace share_support

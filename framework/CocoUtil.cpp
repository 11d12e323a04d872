/*
 * Computes node positions from anchor fractions and content sizes, and wraps engine singletons and
 * host activity calls in static functions. Placement rests on two inverse formulas: getNodePoint
 * turns an anchor into a point, getPositionFor turns a wanted point into a position, and the
 * relative placements feed the first into the second. Neither formula looks at scale or rotation.
 * Host calls first ask hasMethod, so an absent method gives a default result instead of a call.
 */
#include "framework/CocoUtil.h"

#include <cmath>

#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Touch.h"
#include "engine/gl/RenderTexture.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"

namespace {

using eng::HostValue;

eng::HostBridge* host() { return eng::HostBridge::getInstance(); }

// Whether the game activity has the method; logs the failure when asked to.
bool hasMethod(const char* method, const char* sig, bool logFailure) {
    if (host()->hasMethod(eng::kHostGameActivity, method, sig)) return true;
    if (logFailure) eng::log("CCocoUtil::getAndroidMethod(%s) Failed", method);
    return false;
}

// The signature is a JNI descriptor and has to agree with args: "(J)V" goes with one long, "()V"
// with an empty list.
void callGame(const char* method, const char* sig, const eng::HostArgs& args, bool logFailure) {
    if (hasMethod(method, sig, logFailure)) host()->callVoid(eng::kHostGameActivity, method, sig, args);
}

}  // namespace

// Anchors are fractions of the content size counted from the lower left corner, so y = 1 is the
// top edge.
const eng::Point CCocoUtil::kCenter(0.5f, 0.5f);
const eng::Point CCocoUtil::kLeft(0, 0.5f);
const eng::Point CCocoUtil::kRight(1, 0.5f);
const eng::Point CCocoUtil::kTop(0.5f, 1);
const eng::Point CCocoUtil::kBottom(0.5f, 0);
const eng::Point CCocoUtil::kLeftTop(0, 1);
const eng::Point CCocoUtil::kLeftBottom(0, 0);
const eng::Point CCocoUtil::kRightBottom(1, 0);

// ---- placement ----

eng::Point CCocoUtil::getNodePoint(const eng::Node* node, const eng::Point& a) {
    if (!node) return eng::Point();
    const eng::Point& own = node->getAnchorPoint();
    const eng::Size& s = node->getContentSize();
    const eng::Point& p = node->getPosition();
    // The anchor difference is scaled by the size. A 40 x 20 node at (100, 50) with own anchor
    // (0.5, 0.5) has its kRight point at x = 100 + 0.5 * 40 = 120, y = 50.
    return eng::Point(p.x + (a.x - own.x) * s.width, p.y + (a.y - own.y) * s.height);
}

eng::Point CCocoUtil::getPositionFor(const eng::Node* node, const eng::Point& a, const eng::Point& p) {
    if (!node) return p;
    const eng::Point& own = node->getAnchorPoint();
    const eng::Size& s = node->getContentSize();
    // The inverse of getNodePoint, hence the swapped difference. To put the right edge of that 40
    // wide centred node on x = 120, the position must be 120 + (0.5 - 1) * 40 = 100.
    return eng::Point(p.x + (own.x - a.x) * s.width, p.y + (own.y - a.y) * s.height);
}

void CCocoUtil::placeNodeOnPoint(eng::Node* node, const eng::Point& a, const eng::Point& p, const eng::Point& offset) {
    if (node) node->setPosition(getPositionFor(node, a, eng::Point(p.x + offset.x, p.y + offset.y)));
}

void CCocoUtil::placeNodeOnCenterToAnother(eng::Node* node, const eng::Node* other, const eng::Point& offset) {
    // Without the check on other, getNodeCenter would yield a default point and the node would
    // jump there; a null other leaves the node where it is.
    if (other) placeNodeOnPoint(node, kCenter, getNodeCenter(other), offset);
}

void CCocoUtil::placeNodeOnLeftToAnother(eng::Node* node, const eng::Node* other, const eng::Point& offset) {
    // Opposite edges are paired here and in the next three methods: the node's right edge meets
    // the other's left edge, so the two touch without overlapping. An offset of x = -5 leaves a
    // gap of 5.
    if (other) placeNodeOnPoint(node, kRight, getNodeLeft(other), offset);
}

void CCocoUtil::placeNodeOnRightToAnother(eng::Node* node, const eng::Node* other, const eng::Point& offset) {
    if (other) placeNodeOnPoint(node, kLeft, getNodeRight(other), offset);
}

void CCocoUtil::placeNodeOnTopToAnother(eng::Node* node, const eng::Node* other, const eng::Point& offset) {
    if (other) placeNodeOnPoint(node, kBottom, getNodeTop(other), offset);
}

void CCocoUtil::placeNodeOnBottomToAnother(eng::Node* node, const eng::Node* other, const eng::Point& offset) {
    if (other) placeNodeOnPoint(node, kTop, getNodeBottom(other), offset);
}

// ---- touch, screen and engine shortcuts ----

bool CCocoUtil::NodeContainTouch(const eng::Node* node, const eng::Touch* touch) {
    if (!node || !touch) return false;
    const eng::Size& s = node->getContentSize();
    const eng::Point& a = node->getAnchorPoint();
    // The touch is converted relative to the anchor, so the rectangle must start at minus the
    // anchor's share of the size. A 100 x 40 node anchored at its centre gives a rectangle from
    // (-50, -20) to (50, 20).
    const eng::Rect r(-s.width * a.x, -s.height * a.y, s.width, s.height);
    return r.containsPoint(node->convertTouchToNodeSpaceAR(touch));
}

eng::Size CCocoUtil::getScreenSize() { return visible_area::size(); }

void CCocoUtil::addNotifyObserver(eng::Ref* target, eng::SEL_Notification selector, const std::string& name,
                                  void* object) {
    eng::NotificationCenter::getInstance()->addObserver(target, selector, name, object);
}

void CCocoUtil::removeNotifyObserver(eng::Ref* target, const std::string& name) {
    eng::NotificationCenter::getInstance()->removeObserver(target, name);
}

eng::SpriteFrame* CCocoUtil::getSpriteFrameByName(const std::string& name) {
    return eng::SpriteFrameCache::getInstance()->spriteFrameByName(name);
}

eng::MenuItemSprite* CCocoUtil::createMenuItem(eng::Ref* target, eng::SEL_MenuHandler selector, const char* normal,
                                               const char* selected, const char* disabled) {
    // Null names become empty strings, so the factory is not handed a null pointer.
    return eng::MenuItemImage::createWithFrames(normal ? normal : "", selected ? selected : "",
                                                disabled ? disabled : "", target, selector);
}

// ---- files and capture ----

bool CCocoUtil::CaptureCurrentScene(const char* file, float scaleX, float scaleY) {
    if (!file || scaleX < 0 || scaleY < 0) return false;
    eng::Director* director = eng::Director::getInstance();
    eng::Node* scene = director->getRunningScene();
    if (!scene) return false;
    const eng::Size win = director->getWinSize();
    const int w = static_cast<int>(win.width * scaleX);
    const int h = static_cast<int>(win.height * scaleY);
    // A scale of 0 passes the first check but ends here, as does one so small that a side
    // truncates to 0. A 1280 x 720 window at 0.5 gives a 640 x 360 picture.
    eng::RenderTexture* picture = w > 0 && h > 0 ? eng::RenderTexture::create(w, h) : nullptr;
    if (!picture) return false;
    // Paired with the release at the end; a return added in between would leak the picture.
    picture->retain();
    // Kept by value, so that the setAnchorPoint call below cannot alter what is restored later.
    const eng::Point anchor = scene->getAnchorPoint();
    scene->setScaleX(scaleX);
    scene->setScaleY(scaleY);
    // Scaling works about the anchor, so the corner anchor keeps the scaled scene aligned with the
    // picture's origin.
    scene->setAnchorPoint(eng::Point(0, 0));
    picture->beginWithClear(0, 0, 0, 0);
    picture->visitNode(scene);
    picture->end();
    const bool saved = picture->saveToFile(file);
    scene->setScale(1);
    scene->setAnchorPoint(anchor);
    picture->release();
    return saved;
}

bool CCocoUtil::CopyFile(const char* source, const char* destination) {
    if (!source || !destination || !*destination) return false;
    bool ok = false;
    // The whole file is held in memory before anything is written, so a failed read leaves the
    // destination untouched.
    const std::string data = eng::FileUtils::getInstance()->getFileData(source, &ok);
    if (!ok || data.empty()) return false;
    return eng::FileUtils::getInstance()->writeFileAtomically(destination, data);
}

// ---- host methods ----

bool CCocoUtil::isAppInstalled(const char* package) {
    // One descriptor serves both the check and the call, so the method found is the method called:
    // a string in, a boolean out.
    constexpr const char* kSig = "(Ljava/lang/String;)Z";
    if (!hasMethod("isAppInstalled", kSig, true)) return false;
    return host()->callBool(eng::kHostGameActivity, "isAppInstalled", kSig,
                            {HostValue::ofString(package ? package : "")}, false);
}

std::string CCocoUtil::getScreenShotsDir() {
    constexpr const char* kSig = "()Ljava/lang/String;";
    // The lookup is by exact name, so "getSreenShotsDir" must stay spelled as the activity
    // declares it, in both the check and the call.
    if (!hasMethod("getSreenShotsDir", kSig, true)) return "";
    return host()->callString(eng::kHostGameActivity, "getSreenShotsDir", kSig, {}, "");
}

void CCocoUtil::VibrateMobile(long milliseconds) {
    // J is a 64-bit value in JNI, while long has 32 bits on some platforms, hence the cast.
    callGame("Vibrate", "(J)V", {HostValue::ofLong(static_cast<int64_t>(milliseconds))}, true);
}

// Asks for "CancleVibrate", a different host method from the "CancelVibrate" that Vibrator uses;
// the two names are not interchangeable.
void CCocoUtil::CancelVibrateMobile() { callGame("CancleVibrate", "()V", {}, true); }

// Unlike the CCocoUtil pair, these calls pass false for logFailure, so a host without the method
// is ignored silently.
void Vibrator::VibrateShort() { callGame("VibrateShort", "()V", {}, false); }
void Vibrator::VibrateLong() { callGame("VibrateLong", "()V", {}, false); }
void Vibrator::VibratePattern(int pattern) { callGame("VibratePattern", "(I)V", {HostValue::ofInt(pattern)}, false); }
void Vibrator::CancelVibrate() { callGame("CancelVibrate", "()V", {}, false); }

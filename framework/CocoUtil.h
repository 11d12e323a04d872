// Static helpers of the card-game framework: node placement by anchor
// points, touch tests, the visible screen's size, menu items, notifications,
// a picture of the running scene, a file copy, and the game activity's host
// methods; and the host's vibration.
#pragma once

#include <string>

#include "engine/Geometry.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"

namespace eng {
class Node;
class SpriteFrame;
class Touch;
}  // namespace eng

class CCocoUtil {
public:
    // Anchor points of the placement operations.
    static const eng::Point kCenter, kLeft, kRight, kTop, kBottom, kLeftTop, kLeftBottom, kRightBottom;

    // A node's point at anchor a, in its parent's space.
    static eng::Point getNodePoint(const eng::Node* node, const eng::Point& a);
    static eng::Point getNodeCenter(const eng::Node* node) { return getNodePoint(node, kCenter); }
    static eng::Point getNodeLeft(const eng::Node* node) { return getNodePoint(node, kLeft); }
    static eng::Point getNodeRight(const eng::Node* node) { return getNodePoint(node, kRight); }
    static eng::Point getNodeTop(const eng::Node* node) { return getNodePoint(node, kTop); }
    static eng::Point getNodeBottom(const eng::Node* node) { return getNodePoint(node, kBottom); }
    static eng::Point getNodeLeftBottom(const eng::Node* node) { return getNodePoint(node, kLeftBottom); }
    static eng::Point getNodeRightBottom(const eng::Node* node) { return getNodePoint(node, kRightBottom); }
    // The position at which the node's point at the anchor would lie on p.
    static eng::Point getPositionFor(const eng::Node* node, const eng::Point& a, const eng::Point& p);
    static eng::Point getCenterOnPoint(const eng::Node* node, const eng::Point& p) {
        return getPositionFor(node, kCenter, p);
    }
    static eng::Point getBottomOnPoint(const eng::Node* node, const eng::Point& p) {
        return getPositionFor(node, kBottom, p);
    }

    // The node's point at the named anchor goes to point + offset.
    static void placeNodeOnPoint(eng::Node* node, const eng::Point& a, const eng::Point& p, const eng::Point& offset);
    static void placeNodeCenterOnPoint(eng::Node* n, const eng::Point& p, const eng::Point& o = eng::Point()) {
        placeNodeOnPoint(n, kCenter, p, o);
    }
    static void placeNodeLeftOnPoint(eng::Node* n, const eng::Point& p, const eng::Point& o = eng::Point()) {
        placeNodeOnPoint(n, kLeft, p, o);
    }
    static void placeNodeRightOnPoint(eng::Node* n, const eng::Point& p, const eng::Point& o = eng::Point()) {
        placeNodeOnPoint(n, kRight, p, o);
    }
    static void placeNodeTopOnPoint(eng::Node* n, const eng::Point& p, const eng::Point& o = eng::Point()) {
        placeNodeOnPoint(n, kTop, p, o);
    }
    static void placeNodeBottomOnPoint(eng::Node* n, const eng::Point& p, const eng::Point& o = eng::Point()) {
        placeNodeOnPoint(n, kBottom, p, o);
    }
    static void placeNodeLeftTopOnPoint(eng::Node* n, const eng::Point& p, const eng::Point& o = eng::Point()) {
        placeNodeOnPoint(n, kLeftTop, p, o);
    }
    static void placeNodeLeftBottomOnPoint(eng::Node* n, const eng::Point& p, const eng::Point& o = eng::Point()) {
        placeNodeOnPoint(n, kLeftBottom, p, o);
    }
    static void placeNodeRightBottomOnPoint(eng::Node* n, const eng::Point& p, const eng::Point& o = eng::Point()) {
        placeNodeOnPoint(n, kRightBottom, p, o);
    }
    // Relative to another node (both in the same parent's space).
    static void placeNodeOnCenterToAnother(eng::Node* node, const eng::Node* other,
                                           const eng::Point& offset = eng::Point());
    static void placeNodeOnLeftToAnother(eng::Node* node, const eng::Node* other,
                                         const eng::Point& offset = eng::Point());
    static void placeNodeOnRightToAnother(eng::Node* node, const eng::Node* other,
                                          const eng::Point& offset = eng::Point());
    static void placeNodeOnTopToAnother(eng::Node* node, const eng::Node* other,
                                        const eng::Point& offset = eng::Point());
    static void placeNodeOnBottomToAnother(eng::Node* node, const eng::Node* other,
                                           const eng::Point& offset = eng::Point());

    // Whether the touch lies inside the node's rectangle.
    static bool NodeContainTouch(const eng::Node* node, const eng::Touch* touch);
    static eng::Size getScreenSize();
    static float getScreenWidth() { return getScreenSize().width; }
    static float getScreenHeight() { return getScreenSize().height; }
    static bool isUsingSmallResource() { return false; }

    static void addNotifyObserver(eng::Ref* target, eng::SEL_Notification selector, const std::string& name,
                                  void* object = nullptr);
    static void removeNotifyObserver(eng::Ref* target, const std::string& name);
    static eng::SpriteFrame* getSpriteFrameByName(const std::string& name);
    // A sprite item from two frames, or three when the disabled one is given.
    static eng::MenuItemSprite* createMenuItem(eng::Ref* target, eng::SEL_MenuHandler selector, const char* normal,
                                               const char* selected, const char* disabled = nullptr);

    // Renders the running scene at (window size x scale) into a PNG file;
    // false for a negative scale or when nothing could be saved.
    static bool CaptureCurrentScene(const char* file, float scaleX, float scaleY);
    // Copies a file read through the engine's file access; false when the
    // source is empty or missing or the destination cannot be written.
    static bool CopyFile(const char* source, const char* destination);

    // The game activity's host methods (false, "" or nothing when missing).
    static bool isAppInstalled(const char* package);
    static std::string getScreenShotsDir();
    static void VibrateMobile(long milliseconds);
    static void CancelVibrateMobile();
};

class Vibrator {
public:
    static void VibrateShort();
    static void VibrateLong();
    static void VibratePattern(int pattern);
    static void CancelVibrate();
};

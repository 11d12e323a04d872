// Helpers of the three Huzi tables.
#pragma once

#include <string>

#include "core/VisibleArea.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "framework/MyGameDelegate.h"

// A new scene holding one table layer of type T; null when the scene cannot
// be made (the scene stays empty when the table cannot).
template <class T>
eng::Scene* tableScene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (T* table = T::create()) scene->addChild(table);
    return scene;
}

// Makes the table the live one of its kind (its own static and the game
// delegate's field) while it lives; living false takes it out again when it
// still is the live one.
template <class T>
void setLiveTable(T*& live, T* table, void (CMyGameDelegate::*set)(T*), T* (CMyGameDelegate::*get)() const,
                  bool living) {
    CMyGameDelegate* games = CMyGameDelegate::sharedGameDelegate();
    if (living) {
        live = table;
        (games->*set)(table);
        return;
    }
    if (live == table) live = nullptr;
    if ((games->*get)() == table) (games->*set)(nullptr);
}

namespace huzitable {

// Edges of the visible area and node sizes (0 for a missing node).
inline float visibleLeft() { return visible_area::origin().x; }
inline float visibleRight() { return visible_area::origin().x + visible_area::size().width; }
inline float visibleBottom() { return visible_area::origin().y; }
inline float visibleTop() { return visible_area::origin().y + visible_area::size().height; }
inline float widthOf(const eng::Node* node) { return node ? node->getContentSize().width : 0; }
inline float heightOf(const eng::Node* node) { return node ? node->getContentSize().height : 0; }

// A menu item of the three frames base.png, base + lit, base + dark.
inline eng::MenuItemImage* button(const std::string& normal, const std::string& lit, const std::string& dark,
                                  eng::Ref* target, eng::SEL_MenuHandler action, int tag) {
    eng::MenuItemImage* it = eng::MenuItemImage::createWithFrames(normal, lit, dark, target, action);
    if (it) it->setTag(tag);
    return it;
}

// Runs the named animation on a new sprite once and removes it (or keeps it
// running when forever); null when the first frame is missing.
eng::Sprite* playOnce(eng::Node* parent, const char* frame, const char* plist, const char* name, eng::Point at, int z,
                      int tag, bool forever = false);

}  // namespace huzitable

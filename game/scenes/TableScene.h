// Helpers of the three Huzi tables.
#pragma once

#include "engine/Layer.h"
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

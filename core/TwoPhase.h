// Two-phase creation of screen objects over the engine's helper.
#pragma once

#include <utility>

#include "engine/Create.h"

using eng::createWithInit;

// Construct T, run its init with the arguments, hand it out autoreleased.
template <class T, class... Args>
T* createInited(Args&&... args) {
    return eng::createAutoreleased<T>([&](T* obj) { return obj->init(std::forward<Args>(args)...); });
}

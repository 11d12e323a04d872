// Two-phase creation of engine objects: construct, run an init, and hand
// the object back autoreleased; free it and give null when the init fails.
#pragma once

#include <utility>

template <class T, class Init>
T* createWithInit(T* obj, Init&& init) {
    if (init(obj)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

// The same with T's init taking the arguments.
template <class T, class... Args>
T* createInited(Args&&... args) {
    return createWithInit(new T(), [&](T* obj) { return obj->init(std::forward<Args>(args)...); });
}

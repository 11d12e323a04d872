// Two-phase creation of engine objects: construct, run an init step, hand
// out autoreleased, or free and return null when init fails.
#pragma once

#include <utility>

namespace eng {

// obj is already constructed (for classes whose constructor takes arguments).
template <typename T, typename Init>
T* createWithInit(T* obj, Init&& init) {
    if (init(obj)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

template <typename T, typename Init>
T* createAutoreleased(Init&& init) {
    return createWithInit(new T(), std::forward<Init>(init));
}

}  // namespace eng

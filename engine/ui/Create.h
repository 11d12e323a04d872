// Two-phase creation of engine objects: construct, run an init step, hand
// out autoreleased, or free and return null when init fails.
#pragma once

namespace eng {

template <typename T, typename Init>
T* createAutoreleased(Init&& init) {
    T* obj = new T();
    if (init(obj)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

}  // namespace eng

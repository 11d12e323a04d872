// Two-phase creation of engine objects: construct with no arguments, run an
// init step, hand the object out autoreleased; free it and return null when
// the step fails. The one spelling in the project:
//   ENG_CREATE_FUNC(T)            a static create() that runs init()
//   createInited<T>(args...)      runs init(args...)
//   createInited<T>(step, args...) runs a named init step instead, given as a
//                                 member function of T or a callable taking T*
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace eng {

namespace detail {

template <class T, class = void, class... Args>
struct HasInit : std::false_type {};
template <class T, class... Args>
struct HasInit<T, std::void_t<decltype(std::declval<T*>()->init(std::declval<Args>()...))>, Args...> : std::true_type {
};

template <class T, class... Args>
struct IsInitStep : std::false_type {};
template <class T, class Step, class... Args>
struct IsInitStep<T, Step, Args...> : std::is_invocable_r<bool, Step, T*, Args...> {};

template <class T, class Step, class... Rest>
bool runStep(T* obj, Step&& step, Rest&&... rest) {
    return std::invoke(std::forward<Step>(step), obj, std::forward<Rest>(rest)...);
}

template <class T>
T* adopt(T* obj, bool ok) {
    if (!ok) {
        delete obj;
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

}  // namespace detail

template <class T, class... Args>
T* createInited(Args&&... args) {
    T* obj = new T();
    if constexpr (detail::IsInitStep<T, Args...>::value) {
        static_assert(!detail::HasInit<T, void, Args...>::value,
                      "createInited: the arguments fit both init() and an init step");
        return detail::adopt(obj, detail::runStep(obj, std::forward<Args>(args)...));
    } else {
        return detail::adopt(obj, obj->init(std::forward<Args>(args)...));
    }
}

}  // namespace eng

// A static create() that runs init().
#define ENG_CREATE_FUNC(Class) \
    static Class* create() { return ::eng::createInited<Class>(); }

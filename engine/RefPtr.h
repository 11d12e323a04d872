// Owning handles of reference-counted engine objects.
//
// RefPtr<T> holds one reference to its object: taking a new object retains
// it and drops the reference to the old one, so a member that swaps objects
// needs no hand-written retain/release pair. It does not turn into a raw
// pointer by itself (get() hands one out), so `delete ref;` does not compile.
// KeepAlive holds an object for the rest of a scope (a callback that may
// remove or release it).
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/Ref.h"

namespace eng {

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    // From a handle of a derived class.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& o) noexcept : p_(o.take()) {}
    ~RefPtr() {
        if (p_) p_->release();
    }

    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = std::exchange(p_, std::exchange(o.p_, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }

    // Retains p before the old object is released, so resetting to the
    // object already held (or to one the old object owns) is safe.
    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = std::exchange(p_, p);
        if (old) old->release();
    }

    // Takes over a reference the caller holds (an object made with new, or
    // one retained by hand), without retaining it again.
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }
    // Gives up the reference to the caller without releasing it.
    T* take() { return std::exchange(p_, nullptr); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }
    friend bool operator!=(const RefPtr& a, const RefPtr& b) { return a.p_ != b.p_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.p_ == b; }
    friend bool operator!=(const RefPtr& a, const T* b) { return a.p_ != b; }
    friend bool operator==(const T* a, const RefPtr& b) { return a == b.p_; }
    friend bool operator!=(const T* a, const RefPtr& b) { return a != b.p_; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return !a.p_; }
    friend bool operator!=(const RefPtr& a, std::nullptr_t) { return a.p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// Keeps an object alive until the end of the scope.
class KeepAlive {
public:
    explicit KeepAlive(Ref* obj) : ref_(obj) {}
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    RefPtr<Ref> ref_;
};

}  // namespace eng

// Owning handles of reference-counted engine objects.
//
// RefPtr<T> holds one reference to its object: taking a new object retains
// it and drops the reference to the old one, so a member that swaps objects
// needs no hand-written retain/release pair. KeepAlive holds an object for
// the rest of a scope (a callback that may remove or release it).
#pragma once

#include <cstddef>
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

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    operator T*() const { return p_; }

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

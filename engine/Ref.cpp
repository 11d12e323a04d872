/*
 * Implements manual reference counting and the pool that postpones releases. Objects start with
 * one reference; autorelease() queues a release without changing the count, and clear() performs
 * it.
 */
#include "engine/Ref.h"

#include <algorithm>
#include <cassert>

namespace eng {

namespace {
unsigned g_nextObjectId = 1;
}

Ref::Ref() : objectId_(g_nextObjectId++) {}

Ref::~Ref() = default;

void Ref::retain() {
    assert(refCount_ > 0);
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::current() {
    static AutoreleasePool pool;
    return &pool;
}

// An object added twice is queued twice and gets two releases, so each needs its own reference.
void AutoreleasePool::addObject(Ref* obj) { objects_.push_back(obj); }

void AutoreleasePool::clear() {
    // Destructors may autorelease more objects, which then go into the fresh list and not the one
    // being walked.
    std::vector<Ref*> drained;
    drained.swap(objects_);
    for (Ref* obj : drained) obj->release();
}

bool AutoreleasePool::contains(const Ref* obj) const {
    return std::find(objects_.begin(), objects_.end(), obj) != objects_.end();
}

}  // namespace eng

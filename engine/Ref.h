// Reference counted engine object and the autorelease pool.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class Ref {
public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; the object is deleted when none is left.
    void release();
    // Hands one reference to the current autorelease pool, which releases it
    // when the pool is drained at the end of the frame.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

    // Per-frame hook used by Scheduler::scheduleUpdate.
    virtual void update(float /*dt*/) {}

    // Process-unique id of this object (for logs and tests).
    unsigned getObjectId() const { return objectId_; }

private:
    unsigned refCount_ = 1;
    unsigned objectId_ = 0;
};

// Objects handed over by autorelease(); drained by the director once a frame.
class AutoreleasePool {
public:
    static AutoreleasePool* current();
    void addObject(Ref* obj);
    // Releases every object added so far (objects added while draining are
    // kept for the next drain).
    void clear();
    bool contains(const Ref* obj) const;
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Type test over engine objects.
template <typename T, typename U>
T* dynamicCast(U* p) {
    return dynamic_cast<T*>(p);
}

}  // namespace eng

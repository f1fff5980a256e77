#pragma once
// Ref<T>: a reference to a scene object, a component or an object's transform that reads empty
// once its target is destroyed. Scenes hold their objects; everyone else holds Refs.
//
//     Ref<Door> door = ...;
//     if (door) door->Open();     // false once the door's object is gone
//
// A Ref is a slot index and a generation into one handle table: a destroyed target's slot moves
// to the next generation, so every old Ref to it reads empty, wherever it is stored (class-shared
// instances included). Copying one costs two ints.
//
// Main thread only. The handle table is one per process (a Ref stored in a class-shared field
// must read empty whichever World its target lived in) and is not locked: Refs are made, copied,
// read and released only on the thread that runs the worlds, the first one to use the table.
// Worker threads (the recogniser, background scene parsing) hand back plain data, never Refs.
// Debug builds assert it.

#include <cstdint>
#include <type_traits>

namespace samerti {

class SceneObject;
class Transform;

namespace detail {

struct HandleId {
    std::uint32_t index = 0;  // 0 is never a live slot
    std::uint32_t generation = 0;
};

class Handled;

// The table behind every Ref. Slots are reused with a new generation after release.
class HandleTable {
public:
    static HandleId allocate(Handled* target);
    static void release(HandleId id);
    [[nodiscard]] static Handled* resolve(HandleId id);
};

// Base of everything a Ref can point at.
class Handled {
public:
    [[nodiscard]] HandleId handleId() const { return handle_; }

protected:
    Handled() : handle_(HandleTable::allocate(this)) {}
    ~Handled() { HandleTable::release(handle_); }
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;
    // Makes every Ref to this target read empty from now on, before the target itself goes.
    void expireHandle() {
        HandleTable::release(handle_);
        handle_ = {};
    }

private:
    HandleId handle_;
};

// A Ref<Transform> names its object's slot; these two cross between them.
[[nodiscard]] Transform* transformOfHandle(Handled* object);
[[nodiscard]] HandleId handleOfTransform(const Transform* transform);

}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    Ref(T& target) { reset(&target); }
    template <class U>
    requires std::is_convertible_v<U*, T*> &&(!std::is_same_v<U, T>)Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.get())) {}

    // The target, or nullptr once it has been destroyed (or was never set).
    [[nodiscard]] T* get() const;
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    void reset(T* target = nullptr);

    // Two Refs are equal when they name the same living target, or are both empty.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    detail::HandleId id_;
};

template <class T>
T* Ref<T>::get() const {
    if constexpr (std::is_same_v<T, Transform>) {
        return detail::transformOfHandle(detail::HandleTable::resolve(id_));
    } else {
        return static_cast<T*>(detail::HandleTable::resolve(id_));
    }
}

template <class T>
void Ref<T>::reset(T* target) {
    if (!target) {
        id_ = {};
    } else if constexpr (std::is_same_v<T, Transform>) {
        id_ = detail::handleOfTransform(target);
    } else {
        id_ = static_cast<const detail::Handled*>(target)->handleId();
    }
}

}  // namespace samerti

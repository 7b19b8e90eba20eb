#pragma once

#include <glib-object.h>

#include <utility>

namespace qd {

// Owns one reference to a GObject; move-only so a reference is never dropped twice.
template <typename T>
class GObjectRef {
 public:
  GObjectRef() = default;
  // Adopts a reference the caller already holds (a "transfer full" return value).
  static GObjectRef adopt(T* object) {
    GObjectRef ref;
    ref.object_ = object;
    return ref;
  }
  // Takes a new reference of its own.
  static GObjectRef retain(T* object) {
    if (object != nullptr) g_object_ref(object);
    return adopt(object);
  }
  GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectRef& operator=(GObjectRef&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
  ~GObjectRef() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }

 private:
  T* object_ = nullptr;
};

}  // namespace qd

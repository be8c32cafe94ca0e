#pragma once
// Intrusive reference counting for engine objects (nodes, textures, actions' targets). A new object starts
// with a count of 1 owned by its creator; RefPtr adopts or retains. Objects handed to autorelease() are
// released when the frame ends, which is how a node removed during a callback outlives that callback.
#include <cstdint>
#include <utility>

namespace eng {

class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref() = default;

  void retain() { ++refs_; }
  /// Drops one reference; deletes the object when none is left.
  void release() {
    if (--refs_ == 0) delete this;
  }
  /// Drops one reference at the end of the current frame (AutoreleasePool::drain).
  void autorelease();
  [[nodiscard]] std::uint32_t referenceCount() const { return refs_; }

 private:
  std::uint32_t refs_ = 1;
};

/// Holds objects whose release waits for the end of the frame.
class AutoreleasePool {
 public:
  static void add(Ref* r);
  /// Releases everything added so far (and whatever those releases add in turn).
  static void drain();
  [[nodiscard]] static std::size_t pending();
};

/// Owning smart pointer over Ref. `RefPtr<T>::adopt(new T)` takes the creator's reference.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  /// Retains p.
  explicit RefPtr(T* p) : p_(p) {
    if (p_) p_->retain();
  }
  static RefPtr adopt(T* p) {
    RefPtr r;
    r.p_ = p;
    return r;
  }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
  RefPtr& operator=(RefPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~RefPtr() {
    if (p_) p_->release();
  }
  [[nodiscard]] T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const RefPtr& o) const { return p_ == o.p_; }
  /// Gives up ownership without releasing.
  [[nodiscard]] T* leak() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

/// Creates a T with the creator's reference adopted: `auto s = make<Sprite>(...)`.
template <class T, class... Args>
RefPtr<T> make(Args&&... args) {
  return RefPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace eng

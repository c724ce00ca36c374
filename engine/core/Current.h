#pragma once
// The one live instance of a class the runtime makes (a subsystem: the world
// renderer, the UI system, the tweens, the audio back end, the physics world).
// Components of the subsystem's own layer reach it through Current() without
// knowing who owns it. An instance is current from its construction until it is
// destroyed or a newer one is made.
namespace eng {

template <class T>
class CurrentInstance {
 public:
  static T* Current() { return static_cast<T*>(current_); }

 protected:
  CurrentInstance() { current_ = this; }
  ~CurrentInstance() {
    if (current_ == this) current_ = nullptr;
  }
  CurrentInstance(const CurrentInstance&) = delete;
  CurrentInstance& operator=(const CurrentInstance&) = delete;

 private:
  inline static CurrentInstance* current_ = nullptr;
};

}  // namespace eng

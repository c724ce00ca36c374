#pragma once
// Operations a component offers by name: the targets of deferred calls and named
// messages. Each component class keeps a small table of its own, chained to its
// base class's table, so a name resolves without a giant switch.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace eng {

class Component;

// The one optional argument of a named message.
using Arg = std::variant<std::monostate, bool, int, float, std::string>;

template <class T>
const T* ArgAs(const Arg& a) {
  return std::get_if<T>(&a);
}

struct MethodEntry {
  std::string name;
  std::function<void(Component*, const Arg&)> call;
  bool takesArg = false;

  template <class T>
  MethodEntry(const char* n, void (T::*f)()) : name(n) {
    call = [f](Component* c, const Arg&) { (static_cast<T*>(c)->*f)(); };
  }
  template <class T, class A>
  MethodEntry(const char* n, void (T::*f)(A)) : name(n), takesArg(true) {
    using D = std::decay_t<A>;
    std::string nm = n;
    call = [f, nm](Component* c, const Arg& a) {
      if (const D* v = ArgAs<D>(a)) {
        (static_cast<T*>(c)->*f)(*v);
      } else if constexpr (std::is_same_v<D, float>) {
        if (const int* i = ArgAs<int>(a)) (static_cast<T*>(c)->*f)(float(*i));
        else ReportBadArg(nm);
      } else {
        ReportBadArg(nm);
      }
    };
  }
  static void ReportBadArg(const std::string& name);
};

class MethodTable {
 public:
  MethodTable(const MethodTable* base, std::vector<MethodEntry> entries)
      : base_(base), entries_(std::move(entries)) {}
  const MethodEntry* Find(std::string_view name) const {
    for (const MethodTable* t = this; t; t = t->base_)
      for (const auto& e : t->entries_)
        if (e.name == name) return &e;
    return nullptr;
  }
  static const MethodTable& Empty() {
    static const MethodTable t(nullptr, {});
    return t;
  }

 private:
  const MethodTable* base_;
  std::vector<MethodEntry> entries_;
};

}  // namespace eng

// Inside a component class: its name and base, for lookups by type name and dumps.
#define KR_COMPONENT(Self, Base)                                          \
 public:                                                                  \
  using Super = Base;                                                     \
  static constexpr const char* kTypeName = #Self;                         \
  const char* TypeName() const override { return kTypeName; }             \
                                                                          \
 private:

// Inside a component class that offers operations by name (define them with KR_METHODS).
#define KR_METHOD_TABLE()                                                            \
 public:                                                                             \
  static const ::eng::MethodTable& StaticMethods();                                  \
  const ::eng::MethodTable* Methods() const override { return &StaticMethods(); }   \
                                                                                     \
 private:

// In the component's source file.
#define KR_METHODS(Self, ...)                                                   \
  const ::eng::MethodTable& Self::StaticMethods() {                             \
    static const ::eng::MethodTable table(&Self::Super::StaticMethods(), {__VA_ARGS__}); \
    return table;                                                               \
  }
#define KR_BIND(Self, Fn) ::eng::MethodEntry(#Fn, &Self::Fn)

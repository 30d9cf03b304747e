#pragma once
// A lifetime token for objects that are not owned by a shared_ptr (notifiers, views): hand out `weak()` to
// jobs and callbacks that may finish after the owner is gone; they check `expired()` before touching it.
//
//   class Thing { async::Lifetime lifetime_; ...  pool.post(lifetime_.weak(), job, onResult); };

#include <memory>

namespace murmel::async {

class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<char>(0)) {}
  // A copy or a move starts a new lifetime: tokens belong to one object, not to its value.
  Lifetime(const Lifetime&) : Lifetime() {}
  Lifetime& operator=(const Lifetime&) { return *this; }
  ~Lifetime() = default;

  [[nodiscard]] std::weak_ptr<void> weak() const { return token_; }
  [[nodiscard]] bool alive() const noexcept { return token_ != nullptr; }
  // Ends the lifetime early: every token handed out expires now.
  void end() noexcept { token_.reset(); }

 private:
  std::shared_ptr<char> token_;
};

}  // namespace murmel::async

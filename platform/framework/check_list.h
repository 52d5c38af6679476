#pragma once
// Checks that code adds to an object it does not own (a window's rule on its session's relation
// manager): each stays until the handle its adding returned is dropped, and they run in the order
// they were added.

#include "platform/framework/error_handler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ptl {

// Removes its check when dropped (or reset). A handle outliving the list it was added to does
// nothing.
class [[nodiscard]] CheckHandle {
public:
  CheckHandle() = default;
  explicit CheckHandle(std::function<void()> remove) : m_remove(std::move(remove)) {}
  CheckHandle(CheckHandle&& other) noexcept : m_remove(std::exchange(other.m_remove, nullptr)) {}
  CheckHandle& operator=(CheckHandle&& other) noexcept {
    if (this != &other) {
      reset();
      m_remove = std::exchange(other.m_remove, nullptr);
    }
    return *this;
  }
  CheckHandle(const CheckHandle&) = delete;
  CheckHandle& operator=(const CheckHandle&) = delete;
  ~CheckHandle() { reset(); }

  // Removes the check now.
  void reset() {
    if (auto remove = std::exchange(m_remove, nullptr))
      remove();
  }

private:
  std::function<void()> m_remove;
};

template <class... Args> class CheckList {
public:
  using Check = std::function<Level(Args...)>;

  CheckHandle add(Check check) {
    const std::uint64_t id = ++m_state->lastId;
    m_state->checks.emplace_back(id, std::move(check));
    return CheckHandle([weak = std::weak_ptr<State>(m_state), id] {
      if (auto state = weak.lock())
        std::erase_if(state->checks, [id](const auto& c) { return c.first == id; });
    });
  }

  // Runs the checks in the order they were added until one answers other than Benign, and
  // answers that (Benign when every check passed).
  Level run(Args... args) const {
    if (m_state->checks.empty())
      return Level::Benign;
    // A check may drop its own handle, or another's, while it runs.
    const auto checks = m_state->checks;
    for (const auto& [id, check] : checks)
      if (Level l = check(args...); l != Level::Benign)
        return l;
    return Level::Benign;
  }

private:
  struct State {
    std::vector<std::pair<std::uint64_t, Check>> checks;
    std::uint64_t lastId = 0;
  };
  std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace ptl

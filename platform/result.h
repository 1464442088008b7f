// Failures as values: an operation that can fail answers a Result, which the
// caller must look at. Only a program's entry decides to end the run.
//
//   Result<HostSettings> settings = LoadHostSettings(path);
//   if (!settings) return Fail(settings.error());
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

// What went wrong: a DOS error number (0 when the failure has none) and a
// text for the one who reads it. A failure that ends the run carries the
// run's exit code instead; what it had to say is on the console already,
// so the program's entry only exits with it.
struct Failure {
  int code = 0;
  std::string text;
  bool ends_run = false;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Failure& error() const { return std::get<Failure>(state_); }

 private:
  std::variant<T, Failure> state_;
};

// The result of an operation that answers nothing when it succeeds.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Failure failure) : failure_(std::move(failure)) {}

  bool ok() const { return !failure_; }
  explicit operator bool() const { return ok(); }
  const Failure& error() const { return *failure_; }

 private:
  std::optional<Failure> failure_;
};

inline Failure Fail(int code, std::string text) { return Failure{code, std::move(text)}; }

// The run ends with `exit_code`; everything to say has been said.
inline Failure RunEnds(int exit_code) { return Failure{exit_code, {}, true}; }

// True when the result is a failure that ends the run, which the caller
// passes up unchanged.
template <class R>
bool EndsRun(const R& result) {
  return !result.ok() && result.error().ends_run;
}

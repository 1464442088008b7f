// Failures as values: an operation that can fail answers a Result, which the
// caller must look at. Only a program's entry decides to end the run.
//
//   Result<HostSettings> settings = LoadHostSettings(path);
//   if (!settings) return settings.error();
//   TRY(SaveHostSettings(path, *settings));
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/dos_error.h"
#include "platform/program_run.h"

// What went wrong, for the one who reads it (`text`), and what the caller
// may act on, each kept apart:
//   dos_error  the DOS error of a file operation (kOk when there is none);
//   exit_code  set when the failure ends the run: the run's exit code.
//              What it had to say is on the console already, so the
//              program's entry only exits with it;
//   run        how an external program ended, when its run is the failure.
struct Failure {
  dos::DosError dos_error = dos::kOk;
  std::string text;
  std::optional<int> exit_code;
  std::optional<dos::ProgramRun> run;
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
  // The DOS error of the failure; kOk when it succeeded or has none.
  dos::DosError dos_error() const { return ok() ? dos::kOk : error().dos_error; }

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
  dos::DosError dos_error() const { return ok() ? dos::kOk : failure_->dos_error; }

 private:
  std::optional<Failure> failure_;
};

inline Failure Fail(dos::DosError dos_error, std::string text) {
  return Failure{dos_error, std::move(text), {}, {}};
}
// A failure with no DOS error behind it.
inline Failure Fail(std::string text) { return Failure{dos::kOk, std::move(text), {}, {}}; }

// An external program's run that failed: how it ended, and what to say.
inline Failure ProgramFailed(const dos::ProgramRun& run, std::string text) {
  return Failure{dos::kOk, std::move(text), {}, run};
}

// The run ends with `exit_code`; everything to say has been said.
inline Failure RunEnds(int exit_code) { return Failure{dos::kOk, {}, exit_code, {}}; }

// A failure that ends the program with `exit_code` once its text is said.
inline Failure ExitWith(int exit_code, std::string text) {
  return Failure{dos::kOk, std::move(text), exit_code, {}};
}

// The exit code a failure ends a program with: its own when it ends the
// run, else its DOS error number.
inline int ExitCodeOf(const Failure& failure) {
  return failure.exit_code.value_or(dos::Number(failure.dos_error));
}

// True when the result is a failure that ends the run, which the caller
// passes up unchanged.
template <class R>
bool EndsRun(const R& result) {
  return !result.ok() && result.error().exit_code.has_value();
}

// The same failure with another text: the caller's words over what the
// operation said, its DOS error, exit code and program run kept.
inline Failure Reworded(Failure failure, std::string text) {
  failure.text = std::move(text);
  return failure;
}

// Passes a failure up: `TRY(WriteRecord(file, record));` answers the
// failure of a Status or Result from the function it stands in. A macro, as
// only a macro can return from its caller; it keeps the many pass-through
// lines to one each.
#define TRY(expression)                                                                            \
  do {                                                                                             \
    if (auto&& try_result_ = (expression); !try_result_.ok()) return Failure(try_result_.error()); \
  } while (0)

// A name the resolver has answered: the host path it stands for. A step
// that resolves a file once passes this on, and the platform's calls that
// take one use it as it is, without resolving anything again.
#pragma once

#include <string>
#include <utility>

namespace dos {

class ResolvedPath {
 public:
  const std::string& host() const { return host_; }

 private:
  explicit ResolvedPath(std::string host) : host_(std::move(host)) {}
  // Only the resolver's side of the platform makes one (name_lookup.h).
  friend ResolvedPath AsResolved(std::string host);

  std::string host_;
};

}  // namespace dos

// The real CrashMail (Debian's crashmail) beside a node, as a sysop runs it
// next to Ferro: its netmail area is the node's netmail directory, each
// link is a node with a route of its own, and its inbound, outbound and
// work directories lie under `root`. Between two of them, Deliver does
// what a mailer does with a session: the packets one outbound holds for
// the other's address arrive in the other's inbound as .pkt files.
#pragma once

#include <string>
#include <vector>

// The settings every CrashMail of the tests starts with: sysop, log, dupes,
// zone 2, and inbound, outbound and work directories under `root`, which
// are made (with a "bad" one beside them). The caller adds AKA, nodes and
// areas.
std::string CrashMailPrefsBase(const std::string& root);

class CrashMailLink {
 public:
  // `aka` and `links` as "2:250/1"; `netmail` a host directory.
  CrashMailLink(const std::string& root, const std::string& aka, const std::string& netmail,
                const std::vector<std::string>& links);

  const std::string& aka() const { return aka_; }
  std::string inbound() const { return root_ + "/inbound"; }
  std::string outbound() const { return root_ + "/outbound"; }

  // `crashmail SCAN`: the netmail directory's Local messages packed for
  // their routes. `crashmail TOSS`: the inbound's packets tossed.
  // Each answers crashmail's exit status.
  int Scan() const;
  int Toss() const;

  // The outbound's files for `address` (BSO names: 00fa0064.out, .flo ...).
  std::vector<std::string> OutboundFor(const std::string& address) const;
  // Every path the flow files for `address` list (their ^ # ~ prefix cut).
  std::vector<std::string> FlowPathsFor(const std::string& address) const;
  // Moves every netmail packet this outbound holds for `to`'s address into
  // `to`'s inbound, named as a mailer names a received packet; answers the
  // outbound names moved.
  std::vector<std::string> DeliverTo(const CrashMailLink& to) const;

  // crashmail's log and what it printed.
  std::string Log() const;

 private:
  int Run(const std::string& words) const;
  std::string root_;
  std::string aka_;
};

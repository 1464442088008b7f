// The robot's command handlers: what one line of a request does. The
// command-line echo management (ALLFIX ADD, DELETE, NOTIFY) uses them too.
// Every handler reports through the reply lines and the console; area
// records are written back at once, so later commands see the change.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "netmail/netmail_compose.h"
#include "platform/result.h"

class RobotStore;
struct RunContext;
struct RunIo;
struct RunState;

constexpr const char* kNodePasswordFileName = "TICNODES.DAT";
// A request's password is the first 20 characters of its subject, and a
// node's password holds at most 20.
constexpr size_t kPasswordWidth = 20;

// The request being answered: the reply state of the composition, the
// password the request came with (the first 20 characters of its subject),
// and who asked, for the log lines of the changes it makes ("netmail
// request", "ALLFIX ADD").
struct RobotRequest {
  ReplyState reply;
  std::string password;
  std::string asked_by;
  // The robot's store (pending requests, pauses) when a setting needs it;
  // nullptr otherwise.
  RobotStore* store = nullptr;
  // The areas of this request sent on to an uplink's robot, by uplink
  // (FormatAddress): one message per uplink and run.
  std::vector<std::pair<std::string, std::string>>* forwarded = nullptr;  // uplink, area
};

// True when a node of NodeList at RequesterAddress has that password
// (compared without regard to case). A node whose password is empty never
// passes: an empty password would let anyone speak for it.
bool CheckPassword(RunState& state, const RobotRequest& request, std::string_view password);

// One body line: "%" with HELP, QUERY, LIST and PWD searched anywhere in
// the line (upper case only, several per line), "+area", "-area"; every
// other line is ignored. These commands fail only when the run ends (the
// area file or TICNODES.DAT cannot be written).
[[nodiscard]] Status HandleCommandLine(RunContext& ctx, RobotRequest& request,
                                       std::string_view line);

// With [robot] commands, one body line the way today's robots read it:
// a line beginning with "%" is one command (HELP, LIST, QUERY, PWD, and
// UNLINKED, AVAIL, PAUSE, RESUME, RESEND, -ALL, whole words, any case);
// any other line holds one or more tags, each "+TAG", "-TAG" or a bare TAG
// (add), a tag with "*" or "?" a mask over the listable areas.
[[nodiscard]] Status HandleModernLine(RunContext& ctx, RobotRequest& request,
                                      std::string_view line);

// Whether a tag from another node may name an area: 1 to 30 characters,
// none a control byte, blank, path separator, drive colon or quote.
bool IsSafeAreaTag(std::string_view tag);

// Whether the name matches the mask ("*" any run, "?" one character),
// without regard to case.
bool MaskMatches(std::string_view mask, std::string_view name);

// "+": connects RequesterAddress to every area of that name, or creates
// the area when only an uplink's area list carries it. Every stored change
// gets a log line.
[[nodiscard]] Status ConnectNode(RunContext& ctx, RobotRequest& request,
                                 std::string_view area_name);
// "-": removes RequesterAddress from every slot of every area of that name.
[[nodiscard]] Status DisconnectNode(RunIo& io, RunState& state, RobotRequest& request,
                                    std::string_view area_name);
// Both answer a RequesterAddress without a zone with one line and change
// nothing: such an address would equal every free slot.
// "%LIST": the areas that allow listing.
[[nodiscard]] Status ListAreas(RunIo& io, RunState& state, RobotRequest& request);
// "%QUERY": the areas RequesterAddress is connected to, once per slot.
[[nodiscard]] Status QueryAreas(RunIo& io, RunState& state, RobotRequest& request);
// "%PWD": the requester's new password, in its record of TICPASS.DAT
// (replaced whole through a temporary file), in NodeList and in
// TICNODES.DAT; the log names the node, never the password. An empty new
// password, or a TICPASS.DAT that cannot be rewritten, changes nothing and
// the reply says so. A failing TICNODES.DAT ends the run.
[[nodiscard]] Status ChangePassword(RunIo& io, RunState& state, RobotRequest& request,
                                    std::string_view rest_of_line);

// A text from elsewhere as the console and log show it: control bytes as
// dots, so none reaches the sysop's terminal.
std::string ShownText(std::string_view text);

// An area name as the handlers use it: blanks removed at both ends,
// upper-cased.
std::string NormalAreaName(std::string_view name);

// The reply line of one result: the name cut or filled with dots to 20
// characters, then the result text.
std::string ResultLine(std::string_view area_name, std::string_view result);

// Two addresses are one node when their texts with point are equal (so
// every zone-0 address equals every free slot).
bool SameNode(const FidoAddress& a, const FidoAddress& b);

// The two kinds of netmail ferro writes into NetmailPath: the robot's reply
// and the file attach that has the mailer send a file to another node. Both
// take Crash, Local and Kill/Sent from the destination's node record.
//
// With [netmail] kludges they carry what today's tossers read: every
// message is Local (CrashMail exports nothing else), Hold routing sets the
// Hold bit and Direct a "FLAGS DIR" line, the TIC's kill or truncate
// request is a "FLAGS KFS"/"FLAGS TFS" line too, and each message has MSGID
// and PID lines; a reply goes to the requester by name, with a REPLY line
// when the request had a MSGID.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/fido_address.h"
#include "config/host_settings.h"

class NetmailOutbox;
struct RunContext;

// The bounds of one reply: each of its messages (a file of the netmail
// directory) holds at most kReplyMessageBytes, all of them together at most
// kReplyBytes. A request that asks for more (a %LIST on every line) gets
// the first lines and, in its last message, how many were left out.
constexpr size_t kReplyMessageBytes = size_t{32} * 1024;
constexpr size_t kReplyBytes = size_t{1024} * 1024;

// The lines of one reply, collected by the robot and the echo commands;
// the lines past kReplyBytes are only counted, so the memory a reply takes
// is bounded whatever the request asks.
struct ReplyLines {
  std::vector<std::string> lines;  // each at most 255 characters
  size_t bytes = 0;                // of the lines kept, each with its line end
  size_t left_out = 0;             // lines not kept
};

void AddReplyLine(ReplyLines& reply, std::string_view text);
void ClearReplyLines(ReplyLines& reply);

// What SendReply sends; the caller fills it in beforehand.
struct ReplyState {
  FidoAddress RequesterAddress;  // the node the reply goes to
  FidoAddress OwnAddress;        // our address it comes from
  std::string RequesterName;     // the request's From name
  std::string RequestMsgId;      // the request's MSGID value, "" when none
  ReplyLines Lines;
  bool HelpRequested = false;  // the next reply carries the help block
};

// One reply netmail, or, when its lines do not fit in one message of
// kReplyMessageBytes, several (their subjects numbered "(1/3)" and so on);
// lines past kReplyBytes are left out, and the last message says how many.
// Afterwards the lines are emptied and HelpRequested is cleared; when the
// netmail directory cannot be opened nothing is written and both stay. A
// failed save prints "Error Saving" and a line naming the message file and
// the reason, which goes into the log too, and writes no further message.
// Answers whether the reply was saved whole.
[[nodiscard]] Status SendReply(RunContext& ctx, ReplyState& reply);

// Whether a file attach carries the FLAG line the node's KillFileType asks
// for: only the attach of a TIC does.
enum class WithFlag { kNo, kYes };

// The file an attach sends: its DOS name and, when the caller has just
// written or moved it and so knows where it lies, its absolute host path
// as spelt on disk ("" to have the DOS name looked up).
struct AttachedFile {
  std::string dos_name;
  std::string host_path;
};

// One file-attach netmail for that file, stored in the outbox's directory.
// The subject names the file as the mailer will open it: its host path,
// or, when the settings ask for DOS names and the file lies on a mapped
// drive, its DOS form. A path too long for the subject is never cut (see
// AttachSubject); when no path fits, no attach is written and the log says
// why. Answers whether it was saved.
[[nodiscard]] Status SendFileAttach(RunContext& ctx, NetmailOutbox& outbox, FidoAddress destination,
                                    FidoAddress origin, const AttachedFile& file,
                                    WithFlag with_flag);

// The same for the file of that DOS name, in a directory opened for this
// one message.
[[nodiscard]] Status SendFileAttach(RunContext& ctx, FidoAddress destination, FidoAddress origin,
                                    std::string_view file, WithFlag with_flag);

// The name a file-attach subject gives the file of that DOS name, however
// long.
std::string AttachName(std::string_view file, AttachNames naming);

// The same for a file whose host path is known.
std::string AttachNameOfHostPath(std::string host_path, AttachNames naming);

// The absolute host path of the file of that DOS name, as AttachName finds
// it; "" when the name does not resolve.
std::string AttachHostPath(std::string_view file);

// The lines of the help block, in order (empty lines included).
const std::vector<std::string>& HelpBlockLines();

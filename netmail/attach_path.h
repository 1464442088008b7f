// The path a file attach gives the mailer. A subject holds 71 characters,
// and a path cut there names a file that does not exist, so a path is never
// cut: a file whose path does not fit gets a second name in the outbound
// directory, under its own name, and the attach names that one.
#pragma once

#include <string>
#include <string_view>

#include "netmail/netmail_compose.h"
#include "platform/result.h"

struct RunIo;
struct RunSetup;

// The subject for an attach of that file: its whole path as the mailer
// opens it (AttachName, from the host path when it is given), or, when that
// is too long, the path of its second name in OutboundPath (a hard link, or
// a copy where no link can be made). A Failure says why no subject fits.
Result<std::string> AttachSubject(RunIo& io, const RunSetup& setup, const AttachedFile& file);

// True for names a mailer takes for its own files when it finds them in an
// outbound directory (flow files, mail bundles, requests, busy flags) and
// for TIC files: a received file never gets such a name there.
bool IsMailerControlName(std::string_view name);

#include "netmail/attach_path.h"

#include <array>

#include "common/file_ops.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "netmail/netmail_compose.h"
#include "netmail/stored_message.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/host_path.h"

namespace {

bool Fits(const std::string& subject) { return subject.size() <= msg::kSubjectLength; }

// The file's name as it is spelt on disk, so that the second name looks
// like the first.
std::string OwnName(std::string_view file) {
  dos::HostPath hp = dos::ResolveHostPath(file);
  return dos::NameAndExtension(hp.error == dos::kOk && !hp.path.empty() ? std::string_view(hp.path)
                                                                        : file);
}

// Gives the file its second name in the outbound: a hard link where the
// file system allows one, else a copy (another device, or no links at
// all). A file of that name already there is taken when it holds the same
// bytes: the second name made for an earlier downlink.
Status PlaceInOutbound(RunIo& io, std::string_view file, const std::string& second) {
  if (FileExists(second)) {
    if (SameContents(file, second)) return {};
    return Fail(dos::kFileExists, "another file of that name waits in the outbound");
  }
  Status linked = dos::LinkFile(file, second);
  if (linked) return {};
  const dos::DosError why = linked.dos_error();
  if (why == dos::kFileExists && SameContents(file, second)) return {};
  if (why == dos::kFileNotFound || why == dos::kPathNotFound)
    return Reworded(linked.error(), "it cannot be linked into the outbound: " + IoFailureText(why));
  Status copied = CopyFile(io.console, file, second, Overwrite::kNo, RemoveSource::kNo);
  if (copied) return {};
  return Fail(copied.error().dos_error, "it can be neither linked nor copied into the outbound");
}

}  // namespace

bool IsMailerControlName(std::string_view name) {
  static const std::array<const char*, 16> kExtensions = {
      ".FLO", ".CLO", ".DLO", ".HLO", ".ILO",  // flow files: lists of files to send
      ".OUT", ".CUT", ".DUT", ".HUT", ".IUT",  // mail bundles
      ".REQ", ".BSY", ".CSY", ".HLD", ".TRY",  // requests, busy and hold flags
      ".TIC"};
  std::string extension = dos::SplitName(name).extension;
  for (const char* e : kExtensions)
    if (dos::EqualNoCase(extension, e)) return true;
  return false;
}

Result<std::string> AttachSubject(RunIo& io, const RunSetup& setup, const AttachedFile& attached) {
  const AttachNames naming = setup.settings.attach_names;
  const std::string& file = attached.dos_name;
  std::string subject = attached.host_path.empty()
                            ? AttachName(file, naming)
                            : AttachNameOfHostPath(attached.host_path, naming);
  if (Fits(subject)) return subject;
  if (setup.config.OutboundPath.empty())
    return Fail("the path is longer than 71 characters and no outbound directory is set");
  std::string name = OwnName(file);
  std::string second = setup.config.OutboundPath + name;
  std::string second_subject = AttachName(second, naming);
  if (!Fits(second_subject))
    return Fail("the path is longer than 71 characters, also in the outbound");
  if (IsMailerControlName(name))
    return Fail("the path is longer than 71 characters and a mailer would take " + name +
                " in the outbound for one of its own files");
  TRY(PlaceInOutbound(io, file, second));
  LogLine(io, "Attach Via      : " + second_subject + " - " + subject +
                  " is longer than 71 characters");
  return second_subject;
}

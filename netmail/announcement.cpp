#include "netmail/announcement.h"

#include <map>

#include "common/dos_text_lines.h"
#include "common/fido_address.h"
#include "common/version.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "netmail/echomail_packet.h"
#include "netmail/msgid_serial.h"
#include "platform/file_system.h"

const char* const kDefaultAnnounceTemplate =
    "New files arrived in {area}:\n"
    "\n"
    "{files}\n"
    "{name:12} {size:10}  {desc}\n"
    "                         {ldesc}\n"
    "                         Origin: {origin}\n"
    "{end}\n"
    "\n"
    "{count} file(s), {total} bytes.\n";

namespace {

using Values = std::map<std::string, std::string>;

bool IsNumberKey(const std::string& key) {
  return key == "size" || key == "count" || key == "total";
}

// One template line with its placeholders filled.
std::string Fill(std::string_view line, const Values& values) {
  std::string out;
  size_t at = 0;
  while (at < line.size()) {
    size_t open = line.find('{', at);
    size_t close = open == std::string_view::npos ? open : line.find('}', open);
    if (close == std::string_view::npos) {
      out.append(line.substr(at));
      break;
    }
    out.append(line.substr(at, open - at));
    std::string inside(line.substr(open + 1, close - open - 1));
    std::string key = inside.substr(0, inside.find(':'));
    size_t width = 0;
    if (key.size() < inside.size()) {
      std::string digits = inside.substr(key.size() + 1);
      if (!digits.empty() && digits.size() <= 3 &&
          digits.find_first_not_of("0123456789") == std::string::npos)
        width = std::stoul(digits);
      else
        key.clear();  // not a placeholder
    }
    auto found = values.find(key);
    if (found == values.end()) {
      out.append(line.substr(open, close - open + 1));
    } else {
      std::string value = found->second;
      if (value.size() < width) {
        const size_t fill = width - value.size();
        if (IsNumberKey(key))
          value.insert(0, fill, ' ');
        else
          value.append(fill, ' ');
      }
      out += value;
    }
    at = close + 1;
  }
  return out;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// Text that a message carries safely: no control character (a CR would
// end the line, a ^A make a kludge of it).
std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  return out;
}

void FileLines(const std::vector<std::string>& block, const Values& common,
               const AnnouncedFile& file, std::vector<std::string>* out) {
  Values values = common;
  values["name"] = Printable(file.name);
  values["size"] = std::to_string(file.size);
  values["desc"] = Printable(file.desc);
  values["origin"] = Printable(file.origin);
  for (const std::string& line : block) {
    if (line.find("{ldesc") == std::string::npos) {
      out->push_back(Fill(line, values));
      continue;
    }
    for (const std::string& ldesc : file.long_desc) {
      values["ldesc"] = Printable(ldesc);
      out->push_back(Fill(line, values));
    }
    values.erase("ldesc");
  }
}

}  // namespace

std::vector<std::string> AnnouncementLines(std::string_view template_text, std::string_view echo,
                                           const std::vector<AnnouncedFile>& files) {
  Values common;
  uint64_t total = 0;
  for (const AnnouncedFile& f : files) total += f.size;
  common["area"] = files.empty() ? std::string() : Printable(files.front().area);
  common["echo"] = std::string(echo);
  common["count"] = std::to_string(files.size());
  common["total"] = std::to_string(total);
  std::vector<std::string> lines = SplitLines(template_text);
  std::vector<std::string> out;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (lines[k] != "{files}") {
      out.push_back(Fill(lines[k], common));
      continue;
    }
    size_t end = k + 1;
    while (end < lines.size() && lines[end] != "{end}") ++end;
    std::vector<std::string> block(lines.begin() + long(k) + 1, lines.begin() + long(end));
    for (const AnnouncedFile& f : files) FileLines(block, common, f, &out);
    k = end;  // past "{end}"
  }
  return out;
}

namespace {

std::string TemplateText(RunIo& io, const RunSetup& setup) {
  const std::string& path = setup.settings.announce.template_file;
  if (path.empty()) return kDefaultAnnounceTemplate;
  std::string text;
  dos::DosFile file;
  Status e = file.OpenExact(path, dos::OpenMode::kRead);
  char buf[8192];
  for (size_t got = 1; e && got != 0 && text.size() < 1000000;) {
    Result<size_t> read = file.ReadSome(buf, sizeof buf);
    if (!read) {
      e = read.error();
      break;
    }
    got = *read;
    text.append(buf, got);
  }
  if (file.IsOpen()) (void)file.Close();
  if (e) return text;
  ConsoleAndLog(io, "Announce Template Not Read : " + path + " - " + IoFailureText(e.dos_error()) +
                        " - the built-in text is used");
  return kDefaultAnnounceTemplate;
}

std::string OriginText(const RunSetup& setup) {
  if (!setup.settings.announce.origin.empty()) return setup.settings.announce.origin;
  if (!setup.config.OriginLine.empty()) return setup.config.OriginLine;
  return setup.config.BbsName.empty() ? std::string("Ferro") : setup.config.BbsName;
}

// The echomail lines after the text: the node's own tear line, Origin,
// SEEN-BY and PATH (a point shows as its boss node there).
void AppendTrailer(const RunSetup& setup, const FidoAddress& from, std::vector<std::string>* body) {
  body->push_back(std::string("--- Ferro ") + kVersionNumber);
  body->push_back(" * Origin: " + Printable(OriginText(setup)) + " (" + FormatAddress(from) + ")");
  const std::string net_node = std::to_string(from.net) + "/" + std::to_string(from.node);
  body->push_back("SEEN-BY: " + net_node);
  body->push_back("\x01PATH: " + net_node);
}

struct AreaFiles {
  std::string echo;
  std::vector<AnnouncedFile> files;
};

}  // namespace

void PostAnnouncements(RunContext& ctx) {
  const AnnounceSettings& settings = ctx.setup.settings.announce;
  std::vector<AnnouncedFile> announced = std::move(ctx.state.announced);
  ctx.state.announced.clear();
  if (!settings.On() || announced.empty()) return;
  // Per sending address, per area in the order of their first file.
  std::map<std::string, std::vector<AreaFiles>> by_sender;
  std::map<std::string, FidoAddress> senders;
  for (const AnnouncedFile& f : announced) {
    const std::string echo = settings.EchoOf(f.area);
    if (echo.empty()) continue;
    const std::string sender = FormatAddress(f.area_aka);
    senders[sender] = f.area_aka;
    std::vector<AreaFiles>& areas = by_sender[sender];
    auto it = areas.begin();
    while (it != areas.end() && it->files.front().area != f.area) ++it;
    if (it == areas.end())
      areas.push_back({echo, {f}});
    else
      it->files.push_back(f);
  }
  if (by_sender.empty()) return;
  const std::string template_text = TemplateText(ctx.io, ctx.setup);
  const DosDateTime now = ctx.io.clock.Now();
  for (const auto& [sender, areas] : by_sender) {
    const FidoAddress from = senders[sender];
    const FidoAddress to = settings.to.empty() ? from : ParseAddress(settings.to);
    std::vector<PacketMessage> messages;
    for (const AreaFiles& area : areas) {
      PacketMessage m;
      m.from = from;
      m.to = to;
      m.from_name = "Ferro";
      m.to_name = "All";
      m.subject = "New files in " + Printable(area.files.front().area);
      m.written = now;
      m.area = area.echo;
      uint32_t serial = MsgIdSerial(now, ctx.state.last_msgid_serial);
      ctx.state.last_msgid_serial = serial;
      m.body.push_back("\x01MSGID: " + FormatAddress(from) + " " + SerialText(serial));
      m.body.push_back(std::string("\x01PID: Ferro ") + kVersionNumber);
      for (const std::string& line : AnnouncementLines(template_text, area.echo, area.files))
        m.body.push_back(line);
      AppendTrailer(ctx.setup, from, &m.body);
      messages.push_back(std::move(m));
    }
    PacketHeader header{from, to, settings.packet_password, now};
    const uint32_t name_serial = MsgIdSerial(now, ctx.state.last_msgid_serial);
    ctx.state.last_msgid_serial = name_serial;
    Result<std::string> written =
        WritePacketFile(settings.directory, EncodePacket(header, messages), name_serial);
    if (!written) {
      ConsoleAndLog(ctx.io, "Announcement Not Written : " + settings.directory + " - " +
                                written.error().text);
      continue;
    }
    for (const AreaFiles& area : areas)
      ConsoleAndLog(ctx.io, "Announced Files : " + std::to_string(area.files.size()) + " of " +
                                area.files.front().area + " in " + area.echo + " (" +
                                written.value() + ")");
  }
}

// The run's announcements: the new files of each area that names an
// announce echo, one echomail message per area, written as one type-2+
// packet per sending address into the directory the sysop's tosser reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/announced_files.h"

struct RunContext;

// The text of the message when the settings name no template.
extern const char* const kDefaultAnnounceTemplate;

// The message text for one area's files from a template (pure). In the
// template, {area}, {echo}, {count} and {total} (bytes) stand anywhere;
// the lines between a line "{files}" and a line "{end}" are repeated for
// each file, with {name}, {size}, {desc} and {origin}; a line that holds
// {ldesc} is repeated for each long-description line and left out when
// there is none. "{key:N}" fills the value to N columns (numbers on the
// right). Anything else in braces stays as written.
std::vector<std::string> AnnouncementLines(std::string_view template_text, std::string_view echo,
                                           const std::vector<AnnouncedFile>& files);

// Posts the announcements of the files the run gathered, with a log line
// for each message (or for what could not be written), and forgets them.
void PostAnnouncements(RunContext& ctx);

// What ferrocfg keeps while it runs: the screen, the main menu, and the few
// things that survive from one call of an editor to the next.
#pragma once

#include <array>
#include <cstdint>

#include "config/system_config.h"
#include "configurator/kit/menu.h"
#include "configurator/kit/ui.h"
#include "tribbs/bbs_access.h"

struct Session {
  explicit Session(Ui& ui_) : ui(ui_) {}

  Ui& ui;
  MenuBar menu;
  // The copies of TICBBS.DAT held by Tic & Mail Options, AKAs and the area
  // editor: zero at start, reloaded whenever the file can be read.
  std::array<uint8_t, kSystemConfigSize> tic_mail_copy{};
  std::array<uint8_t, kSystemConfigSize> aka_copy{};
  std::array<uint8_t, kSystemConfigSize> area_copy{};
  // Zero-based position of the area chosen last.
  int last_area = 0;
  BbsAccess bbs;
  // [bbs] without_tribbs of ferro.toml: no board's files are looked for.
  bool without_tribbs = false;
};

#include "configurator/netmail_words.h"

const char* RoutingWord(uint16_t routing) {
  switch (routing) {
    case 1:
      return "Hold";
    case 2:
      return "Crash";
    case 3:
      return "None";
    case 4:
      return "Direct";
    default:
      return "";
  }
}

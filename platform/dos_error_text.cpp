#include "platform/dos_error_text.h"

const char* IoErrorText(dos::DosError code) {
  switch (dos::Number(code)) {
    case 1:
      return "Invalid function number";
    case 2:
      return "File not found";
    case 3:
      return "Path not found";
    case 4:
      return "Too many files open";
    case 6:
      return "Invalid file handle";
    case 12:
      return "Invalid file access code";
    case 15:
      return "Invalid drive specification";
    case 16:
      return "Cannot remove current directory";
    case 17:
      return "Cannot rename across drives";
    case 18:
      return "No More Files";
    case 100:
      return "Disk Read Error";
    case 101:
      return "Disk Write Error";
    case 102:
      return "File not assigned";
    case 103:
      return "File not open";
    case 104:
      return "File not open for input";
    case 105:
      return "File not open for output";
    case 150:
      return "Disk is write protected";
    default:
      return "";
  }
}

std::string IoFailureText(dos::DosError code) {
  if (const char* text = IoErrorText(code); *text) return text;
  switch (dos::Number(code)) {
    case 5:
      return "Access denied";
    case 8:
      return "Not enough memory";
    case 80:
      return "File already exists";
    default:
      return "DOS error " + std::to_string(dos::Number(code));
  }
}

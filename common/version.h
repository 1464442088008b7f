#pragma once

// The release of this build, from the project's version.
constexpr const char* kPackageVersion = FERRO_PACKAGE_VERSION;

// The classic texts: the banner, the Created By line of TICs, the replies.

constexpr const char* kVersionText = "Ferro 2.50 Beta 7";
constexpr const char* kVersionNumber = "2.50 Beta 7";
constexpr const char* kCopyrightText = "Copyright (C) The Ferro Developers";

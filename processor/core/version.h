#pragma once

constexpr const char* kVersionText = "Ferro 2.50 Beta 7";
constexpr const char* kVersionNumber = "2.50 Beta 7";
constexpr const char* kCopyrightText = "Copyright (C) The Ferro Developers";

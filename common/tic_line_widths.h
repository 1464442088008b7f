// What a TIC's SEEN-BY and PATH entries are cut to, as the classic
// processor kept them.
#pragma once

#include <cstddef>

constexpr size_t kSeenByWidth = 50;
constexpr size_t kPathWidth = 100;

// The Settings record's defaults: given by the constructor, and by loading for
// every value that the store lacks.
#pragma once

namespace settings {

constexpr const char* kDefaultServer = "pop.example.com";
constexpr const char* kDefaultUser = "959728";
constexpr const char* kDefaultPassword = "";
constexpr int kDefaultCheckMinutes = 5;
constexpr int kDefaultPlaySound = 1;
// A store written before the setting existed lacks it: it reads as on.
constexpr int kDefaultShowSenders = 1;

} // namespace settings

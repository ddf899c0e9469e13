// The menu tree: which menus exist, their titles, help topics, entries and the handler behind
// every entry. Every menu function closes the data files before its menu waits.
#pragma once

#include <cstdint>

// The main menu; returns when "Return to System" is chosen.
void main_menu();

// The number of individuals (marriages) on the data disk, with the data files closed first;
// 0 when the file cannot be opened or holds none ("There are no individuals on this data
// disk."). Reports call them before they start.
std::uint32_t count_individuals();
std::uint32_t count_marriages();

// Shown by entries whose feature is not in this release yet.
void feature_not_available();

// The product title on the first line of every menu.
inline constexpr const char* kProductTitle = "QUILLANE";

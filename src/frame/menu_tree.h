// The menu tree: which menus exist, their titles, help topics, entries and the handler behind
// every entry. Every menu function closes the data files before its menu waits.
#pragma once

#include "base/product.h"

// The main menu; returns when "Return to System" is chosen.
void main_menu();

// The screens of the pedigree browser: the pedigree screen (the person in the middle with the
// spouse below, the parents to the right and the children underneath, joined by box lines of
// code page 437), the menu lines the browser lays over its screens on rows 22 and 23, the scroll
// bar that stands for the records of a file, and the mouse areas of each.
//
// Clicks become keys through the hot-spot list of the mouse layer: a click on a relative or a
// menu word is the key of that action; the few areas that have no key of their own deliver the
// browser's private codes below, and the browser reads the pointer's cell where it needs it (the
// scroll bar, the child under the pointer).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/keys.h"
#include "console/mouse.h"
#include "maintain/pedigree_view.h"

// ---- Private key codes of mouse areas ----

inline constexpr KeyCode kKeyShowIndividual = 200;  // the person: individual information
inline constexpr KeyCode kKeyShowMarriage = 201;    // the spouse's MRIN: family information
inline constexpr KeyCode kKeyShowParents = 202;     // the parents' MRIN: their family
inline constexpr KeyCode kKeyScrollBar = 203;       // a cell of the scroll bar

// ---- The menu lines ----

inline constexpr std::string_view kPedigreeMenu1 =
    "Select:  Information   Father   Mother   Spouse   Child   Edit   Large   eXit";
inline constexpr std::string_view kPedigreeMenu2 =
    "         Other marriage   Alpha browse   mriN   Rin   searcH";
inline constexpr std::string_view kInformationChoice = "Select:  Individual    Marriage";
inline constexpr std::string_view kIndividualMenu =
    "Select:  Father   Mother   Spouse   Info-marriage   Edit   Print   Notes   eXit";
inline constexpr std::string_view kFamilyMenu =
    "Select:  Husband   Wife   Child   Other marriage   Edit   Print   eXit";
inline constexpr std::string_view kSpouseChoice = "Select:  Husband    Wife";

// Clears rows 22 and 23 and shows the two lines.
void browser_menu_lines(std::string_view first, std::string_view second);
// Adds a hot spot for each word of a menu line shown at `row`: the word's capital letter (words
// are separated by two or more blanks; "Select:" is no word).
void browser_menu_spots(HotSpotList& spots, int row, std::string_view line);

// ---- The scroll bar ----

// Row 24 on the pedigree screen, row 23 under the information screens.
// Draws the bar on `row`: a left arrow, 77 cells of the bar character with the marker at the
// position's cell, a right arrow.
void scroll_bar_draw(int row, std::uint32_t position, std::uint32_t count);
// The column of the marker for record `position` of `count` (1 to 77).
[[nodiscard]] int scroll_bar_marker(std::uint32_t position, std::uint32_t count);
// The record a click on column `col` (2 to 76) of the bar stands for, kept within 1 .. count.
[[nodiscard]] std::uint32_t scroll_bar_record(int col, std::uint32_t count);
// The bar's hot spots on `row`: Home, End, Left and Right at its ends, kKeyScrollBar between.
void scroll_bar_spots(HotSpotList& spots, int row);
// The second line of the information menus without a mouse: "<Home>   <End>" and the arrows.
void arrow_keys_line(int row);

// ---- The pedigree screen ----

// Draws the whole pedigree screen of the view (rows 0 to 21), its menu lines and, with a mouse,
// the scroll bar over `count` individual records. Empty texts are not drawn, so the box lines
// show where a relative is missing.
void pedigree_screen_draw(const PedigreeView& view, std::uint32_t count);
// The mouse areas of the pedigree screen.
void pedigree_screen_spots(HotSpotList& spots);

// Where child n (from 1) of `count` children is listed on the pedigree screen.
struct ChildCell {
  int row = 0;
  int col = 0;
  int width = 0;  // of the name
};
[[nodiscard]] ChildCell pedigree_child_cell(int n, int count);
// The index (from 0) of the child under a click at (row, col), or -1 when the click is past
// the last child: on the pedigree screen, and on the family information screen.
[[nodiscard]] int pedigree_child_at(int row, int col, int count);
[[nodiscard]] int family_info_child_at(int row, int col, int count);

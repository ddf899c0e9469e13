// The information displays: two read-only screens that summarise one person and one family on a
// single page each, and the compact panel of one person that the alphabetic browse shows beside
// its list. The pedigree browser shows the two screens in its modes 1 and 2 and lays its
// individual and family menus over their bottom rows (22 and 23); the screens themselves use
// rows 0 to 21.
//
// Individual information: the person's events, up to three marriages with their spouses, the
// ordinances (when the configuration shows ordinance fields), the parents and the beginning of
// the person's notes. Family information: the couple, the marriage and its sealing, and up to 30
// children in three columns of fifteen.
//
// Everything shown comes from a PedigreeView (maintain/pedigree_view.h) gathered around
// browser_person or browser_marriage.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "maintain/pedigree_view.h"
#include "notes/note_store.h"

// ---- The screens ----

// Gathers the view around browser_person (its marriage picked by marriage_choice, the birth
// shown as stored) and draws the individual information screen. False when the person cannot be
// read: the screen then shows its labels with empty fields.
bool show_individual_info(PedigreeView& view);

// Gathers the family browser_marriage and draws the family information screen. False when the
// marriage cannot be read or is deleted: the screen then shows its labels with empty fields.
bool show_family_info(PedigreeView& view);

// Draws the screens from a view already gathered.
void draw_individual_info(const PedigreeView& view);
void draw_family_info(const PedigreeView& view);

// The rows the children of the family screen take, and the children a column holds.
inline constexpr int kInfoFirstChildRow = 7;
inline constexpr int kInfoChildrenPerColumn = 15;

// ---- The note preview ----

inline constexpr int kNotePreviewLines = 6;

// The beginning of a person's notes as the individual screen shows it (rows 15 to 20), and
// whether the notes go on past it ("(more)" at row 21).
struct NotePreview {
  std::array<std::string, kNotePreviewLines> lines{};
  bool more = false;
};

// Reads up to `max_lines` lines of the notes of `person` into `lines`, in order, stopping after
// the end marker (the empty line) when it comes first. False when the notes cannot be opened;
// nothing is shown then. The notes storage installs its reader at start-up.
using NoteLinesReader = bool (*)(const IndividualBuffer& person, int max_lines,
                                 std::vector<NoteLine>* lines);
void info_set_note_reader(NoteLinesReader reader);

// The preview of the person's notes: the lines in order until the notes end or six display lines
// are used, an empty display line before each line that starts a paragraph (except the first
// line placed), "(more)" when six lines were used and the notes go on. Empty without a reader,
// or when the person has no notes.
[[nodiscard]] NotePreview note_preview(const IndividualBuffer& person);

// ---- The panel of the alphabetic browse ----

// The panel's place on the screen: rows 4 to 18 from column 40.
inline constexpr int kInfoPanelRow = 4;
inline constexpr int kInfoPanelCol = 40;
inline constexpr int kInfoPanelLastRow = 18;

// Blanks the panel's area and, for a person that is not kNoRecord, gathers the person with the
// spouses of the first three marriages and the parents and draws the compact panel: name, sex,
// ID number, birth and christening with places, death, burial, the spouses, father and mother.
void info_panel_draw(RecordNumber person);

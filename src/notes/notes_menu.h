// The notes menus: the "Notes" entry of the main menu (pick an individual, then add or change,
// delete or print his or her notes), the one entry point every other screen uses to edit the
// notes of an individual, and the printing of notes.
//
// Editing chooses between the shared notes file, a separate note file edited with the built-in
// editor, and an external editor program (the configuration's notes_editor, in separate-file
// mode). The external editor is started without a shell: the configured text split at blanks
// gives the program and its first arguments, the file name (the ID number) comes last, with
// "./" in front when it starts with '-', so it can never be taken for an option; the program
// runs in the data directory with the terminal handed over.
//
// Printing selects paragraphs: mode 1 prints every paragraph; mode 2 (family group record
// rules) leaves out a paragraph that starts with the private-note character unless the
// configuration prints all notes; mode 3 prints the paragraphs whose text, after a leading
// private-note character, begins with a tag. Lines are printed as stored, one blank line between
// printed paragraphs.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "notes/note_store.h"
#include "store/records.h"

// The main-menu handler "Notes".
void notes_menu();

// Edits the notes of `person` (a record read from indiv2.dat). With write_back a changed note's
// record is written whole; without, only its notes_record on disk changes and the buffer carries
// the new first record for the caller's own write. A quit or a failure leaves the buffer, the
// record and the note as they were. The data files are closed at the end.
void notes_for_individual(IndividualBuffer* person, bool write_back);

// The notes of individual record `person`, read from indiv2.dat, edited with write-back (the
// pedigree browser's notes key). A record that cannot be read is reported and nothing is edited.
void notes_for_person(RecordNumber person);

// The hook of the individual screen's "Would you like to create notes?": the notes of the
// individual in the work buffer.
void notes_after_saving(RecordNumber person);

// The notes screen header: the screen cleared, a rule on row 20 and on row 21 the name (bold,
// 48 columns from column 5) and the birth date, or the christening date when there is no birth
// date, from column 61.
void notes_header(const IndividualBuffer& person);

// The "PRINT NOTES" menu for `person`.
void notes_print_menu(const IndividualBuffer& person);

// The lines of `lines` that printing in `mode` (1 all, 2 family group rules, 3 tagged with
// `tag`) puts out, with the empty lines between paragraphs.
[[nodiscard]] std::vector<std::string> notes_print_lines(std::span<const NoteLine> lines, int mode,
                                                         std::string_view tag);
// Prints the notes of `person` in `mode` into the report being composed; returns the number of
// lines printed, or -1 when printing stopped (a send failure, the break key).
[[nodiscard]] int notes_print(int mode, const IndividualBuffer& person, std::string_view tag);

// The argv that starts the external editor `editor` (the configured text) on note file `name`.
[[nodiscard]] std::vector<std::string> notes_editor_argv(std::string_view editor,
                                                         std::string_view name);

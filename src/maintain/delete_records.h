// Deleting individuals and families: the operations of the DELETE DATA MENU. Deleting an
// individual removes the person's record and every link that points at it: the person leaves
// the chain of children of his or her parents' family and his or her side of every marriage,
// and a marriage left with nobody (no husband, no wife, no children) is released with it.
// Deleting a family removes one marriage record and detaches its husband, wife and children,
// who all stay in the file. Released records go on their file's free chain, so the next new
// individual or family takes the record again.
//
// Each deletion is written as one (see family_links.h): a failed read or write shows the record
// store's report and leaves the data set as it was.
//
// A deleted person's note chain in notes2.dat goes back to the notes file's free chain once the
// record is gone; a separate note file is left alone.
#pragma once

// ---- Menu operations ----

// "Delete Individual": the DELETE INDIVIDUAL menu (Know RIN, Do not know RIN); the person
// confirmed with "Is this the individual you want?" is deleted.
void delete_individual_menu();
// Deletes the individual current_rin, whose record is in the individual work buffer.
void delete_individual();
// "Delete Family": identify a family, confirm "All references to this family will be
// deleted.  Continue?", refuse when a parent's sex is blank, delete.
void delete_family();

// Family structure changes: the four operations of the MODIFY FAMILY STRUCTURE MENU, which
// change the shape of a family after it was entered. A child found later is put into the
// family's birth order at the position the user names; a second spouse's marriage is put at the
// end of that parent's chain of marriages; a child attached to the wrong parents, or a wrong
// parent, is detached again. Each operation identifies a family (SEARCH FOR FAMILY), changes the
// links between the family's marriage and the people, and shows the family again. Nobody's
// record is removed here; a family left with no husband, no wife and no children is released.
//
// Every change is written as one (see family_links.h): a failed write leaves the records of the
// change as they were, with the record store's report, and ends the operation.
#pragma once

// ---- Menu operations ----

// "Add Child to Family": refused with "Only 30 children can be entered in a family." for a
// full family; the position question places the child in birth order.
void add_family_child();
// "Add Parent to Family": a husband or a wife for a family that lacks one.
void add_family_parent();
// "Delete Child From Family": the child named by its position leaves the family.
void delete_family_child();
// "Delete Parent From Family": the husband or the wife leaves the family.
void delete_family_parent();

// ---- The position question ----

enum class ChildQuestion { kAdd, kDelete };

// Asks at row 21 for a child's position in a family of `count` children ("Enter new child's
// position in the family or press <Return> for no child:" or "Enter the child to be deleted or
// press <Return> for no child:"). Returns the position, or 0 when nothing (or 0) was typed. A
// position past count + 1 (adding) or past count (deleting) shows "Child position number too
// large." and asks again.
[[nodiscard]] int ask_child_position(ChildQuestion kind, int count);

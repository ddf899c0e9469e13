/*
 * Builds the tree of menus as constant tables and small functions that show them. A table entry
 * points either at a function doing the work or at one that opens a deeper menu, so choosing an
 * entry nests one call inside another, and the return entry unwinds one level. Tables and
 * functions alternate from the leaves up to the main menu, because a table can only take the
 * address of a function already declared. The forms and reports menu is the exception to the
 * constant tables: it is adjusted to the configuration each time it opens.
 */
#include "frame/menu_tree.h"

#include <vector>

#include "base/config_block.h"
#include "charts/ahnentafel_chart.h"
#include "charts/ancestry_chart.h"
#include "charts/cascading_print.h"
#include "charts/descendancy_chart.h"
#include "charts/entry_forms.h"
#include "charts/family_group_record.h"
#include "charts/pedigree_chart.h"
#include "console/menu.h"
#include "exchange/tavrin_listing.h"
#include "focus/focus_screen.h"
#include "focus/user_forms_screen.h"
#include "frame/music_player.h"
#include "frame/statistics.h"
#include "frame/temporary_config.h"
#include "fun/ahnentafel_ids.h"
#include "fun/birth_date_graph.h"
#include "fun/count_descendants.h"
#include "fun/date_calculator.h"
#include "fun/name_frequency.h"
#include "fun/relationship_finder.h"
#include "lists/demographic_anomalies.h"
#include "lists/ordinance_reports.h"
#include "lists/selection_lists.h"
#include "lists/sorted_lists.h"
#include "lists/summaries.h"
#include "lists/surname_frequencies.h"
#include "maintain/data_entry.h"
#include "maintain/delete_records.h"
#include "maintain/family_structure.h"
#include "maintain/record_screens.h"
#include "notes/notes_menu.h"
#include "pedigree/pedigree_browser.h"
#include "print/print_destination.h"
#include "store/create_data_screen.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_screens.h"
#include "values/soundex_screen.h"

namespace {

// The shared way into a submenu: data_close_all() comes before menu_run(), which waits for a
// choice. That call has an empty body at present, but its place before the wait is the rule to
// keep. The number of the chosen entry is not used, since the handlers do the work.
void run_menu(const MenuEntry* table, const char* subtitle, int topic) {
  data_close_all();
  menu_run(table, kProductTitle, subtitle, topic);
}

// The pattern of all the tables here: entries in the order shown, one last entry without a handler
// as the way back, and an entry with a null title as the end mark. The table is passed as a bare
// pointer without a count, so leaving out the end mark would let the menu read beyond the array.
constexpr MenuEntry kDataEntryMenu[] = {
    {.title = "Add Individual", .handler = &add_individual},
    {.title = "Add Family", .handler = &add_family},
    {.title = "Return to Main Menu"},
    {.title = nullptr},
};

constexpr MenuEntry kFamilyStructureMenu[] = {
    {.title = "Add Child to Family", .handler = &add_family_child},
    {.title = "Add Parent to Family", .handler = &add_family_parent},
    {.title = "Delete Child From Family", .handler = &delete_family_child},
    {.title = "Delete Parent From Family", .handler = &delete_family_parent},
    {.title = "Return to Modify Data Menu"},
    {.title = nullptr},
};

// Stands between two tables because it shows the one above and is a handler in the one below.
void family_structure_menu() { run_menu(kFamilyStructureMenu, "MODIFY FAMILY STRUCTURE MENU", 9); }

// The third entry goes a level deeper in this table, so its submenu names this menu in its return
// entry; a new title here has to be carried over there.
constexpr MenuEntry kModifyDataMenu[] = {
    {.title = "Modify Individual Information", .handler = &modify_individual_menu},
    {.title = "Modify Marriage Information", .handler = &modify_marriage_menu},
    {.title = "Modify Family Structure", .handler = &family_structure_menu},
    {.title = "Return to Main Menu"},
    {.title = nullptr},
};

// Deleting a child or parent from a family is not offered here but under the family structure
// menu; these two entries lead to the handlers for individuals and families themselves.
constexpr MenuEntry kDeleteDataMenu[] = {
    {.title = "Delete Individual", .handler = &delete_individual_menu},
    {.title = "Delete Family", .handler = &delete_family},
    {.title = "Return to Main Menu"},
    {.title = nullptr},
};

// Every handler has the same shape, taking nothing and returning nothing, so a chart that needs a
// person or a family has to get it by itself.
constexpr MenuEntry kChartsMenu[] = {
    {.title = "Pedigree Chart", .handler = &pedigree_chart_menu},
    {.title = "Family Group Record", .handler = &family_group_record},
    {.title = "Cascading Pedigree/FGR", .handler = &cascading_pedigree_print},
    {.title = "Ancestry Chart", .handler = &ancestry_chart},
    {.title = "Ancestry Wall Chart", .handler = &ancestry_wall_chart},
    {.title = "Descendancy Chart", .handler = &descendancy_chart},
    {.title = "Ahnentafel Chart", .handler = &ahnentafel_chart},
    {.title = "Return to Previous Menu"},
    {.title = nullptr},
};

constexpr MenuEntry kListsMenu[] = {
    {.title = "Individuals With Notes", .handler = &list_individuals_with_notes},
    {.title = "End-of-Line Individuals", .handler = &list_end_of_line},
    {.title = "Individuals Without Recorded Parents", .handler = &list_without_parents},
    {.title = "Demographic Anomalies", .handler = &demographic_anomalies},
    {.title = "Duplicate Individuals", .handler = &list_duplicates},
    {.title = "Surname Frequencies", .handler = &surname_frequencies},
    {.title = "Return to Previous Menu"},
    {.title = nullptr},
};

// Each sort order has a handler of its own, because an entry has no means of passing on which
// order was chosen.
constexpr MenuEntry kSortedListsMenu[] = {
    {.title = "RIN", .handler = &sorted_list_rin},
    {.title = "MRIN", .handler = &sorted_list_mrin},
    {.title = "Name", .handler = &sorted_list_name},
    {.title = "Place", .handler = &sorted_list_place},
    {.title = "ID Number", .handler = &sorted_list_id_number},
    {.title = "Family Group Index", .handler = &list_family_group_index},
    {.title = "Return to Previous Menu"},
    {.title = nullptr},
};

constexpr MenuEntry kSummariesMenu[] = {
    {.title = "Individual", .handler = &summary_individual},
    {.title = "Family", .handler = &summary_family},
    {.title = "Return to Previous Menu"},
    {.title = nullptr},
};

// focus_menu is a handler here and also under "Focus" in the facts and fun menu, so a change to it
// shows in both places.
constexpr MenuEntry kUserDefinedMenu[] = {
    {.title = "Forms", .handler = &forms_menu},
    {.title = "Reports", .handler = &focus_menu},
    {.title = "Return to Previous Menu"},
    {.title = nullptr},
};

// The handlers of this table are separate from those for a single record: the family group record
// in the charts menu is family_group_record, the one here range_family_group_records.
constexpr MenuEntry kRangePrintMenu[] = {
    {.title = "Family Group Records", .handler = &range_family_group_records},
    {.title = "Individual Summaries", .handler = &range_individual_summaries},
    {.title = "Family Summaries", .handler = &range_family_summaries},
    {.title = "Return to Previous Menu"},
    {.title = nullptr},
};

// Reached only through the ninth entry of the forms and reports menu, which forms_reports_menu()
// takes away when the ordinance fields are switched off. That one switch therefore hides all six
// reports.
constexpr MenuEntry kOrdinanceReportsMenu[] = {
    {.title = "Individual Entry Form", .handler = &individual_entry_form},
    {.title = "Marriage Entry Form", .handler = &marriage_entry_form},
    {.title = "Incomplete Individual Ordinances", .handler = &incomplete_individual_ordinances},
    {.title = "Incomplete Marriage Sealings", .handler = &incomplete_marriage_sealings},
    {.title = "List of Individual Entry Forms", .handler = &list_individual_entry_forms},
    {.title = "List of Marriage Entry Forms", .handler = &list_marriage_entry_forms},
    {.title = "Return to Previous Menu"},
    {.title = nullptr},
};

// The seven submenus of the forms and reports menu share help topic 39, while that menu itself has
// topic 40.
void charts_menu() { run_menu(kChartsMenu, "CHARTS AND FORMS MENU", 39); }
void lists_menu() { run_menu(kListsMenu, "LISTS MENU", 39); }
void sorted_lists_menu() { run_menu(kSortedListsMenu, "SORTED LISTS MENU", 39); }
void summaries_menu() { run_menu(kSummariesMenu, "SUMMARIES MENU", 39); }
void user_defined_menu() { run_menu(kUserDefinedMenu, "USER-DEFINED REPORTS MENU", 39); }
void range_print_menu() { run_menu(kRangePrintMenu, "RANGE PRINT MENU", 39); }
void ordinance_reports_menu() { run_menu(kOrdinanceReportsMenu, "ORV REPORTS MENU", 39); }

// Positions matter in this table: forms_reports_menu() overwrites the entries with index 8 and 9.
// An entry added or removed before "ORV Reports" moves it away from index 8, and the indexes there
// must follow.
constexpr MenuEntry kFormsReportsMenu[] = {
    {.title = "Set Print Destination", .handler = &set_print_destination},
    {.title = "Charts and Forms", .handler = &charts_menu},
    {.title = "Lists", .handler = &lists_menu},
    {.title = "Sorted Lists", .handler = &sorted_lists_menu},
    {.title = "Summaries", .handler = &summaries_menu},
    {.title = "User-Defined", .handler = &user_defined_menu},
    {.title = "Range Print", .handler = &range_print_menu},
    {.title = "TAVRIN", .handler = &tavrin_print_menu},
    {.title = "ORV Reports", .handler = &ordinance_reports_menu},
    {.title = "Return to Main Menu"},
    {.title = nullptr},
};

// Without the ordinance fields the ordinance reports disappear: entry 9 becomes the way back.
void forms_reports_menu() {
  // A copy is changed because the table is constant and must be whole again next time. The flag is
  // read at each opening, so a change to the configuration shows when the menu is next entered.
  // The vector lives until run_menu() returns, which keeps the bare pointer valid.
  std::vector<MenuEntry> table(std::begin(kFormsReportsMenu), std::end(kFormsReportsMenu));
  if (!config().flag(cfg::kShowOrdinanceFields)) {
    // With no handler given, the entry serves as the way back and no longer opens the ordinance
    // reports.
    table[8] = {.title = "Return to Main Menu"};
    // The end mark moves up from index 10 to 9; without it a second return entry would follow the
    // first.
    table[9] = {.title = nullptr};
  }
  run_menu(table.data(), "FORMS AND REPORTS", 40);
  // This menu makes the call on the way out as well, after any report chosen in it has finished.
  data_close_all();
}

// The songs entry opens a menu too, but one that songs_menu() builds while running, from the list
// of songs.
constexpr MenuEntry kFactsFunMenu[] = {
    {.title = "Find Relationship", .handler = &find_relationship},
    {.title = "SOUNDEX", .handler = &soundex_screen},
    {.title = "Count Descendants", .handler = &count_descendants},
    {.title = "Focus", .handler = &focus_menu},
    {.title = "Name Frequency", .handler = &name_frequency},
    {.title = "Birth Date Graph", .handler = &birth_date_graph},
    {.title = "Date Calculator", .handler = &date_calculator},
    {.title = "Ahnentafel ID Numbers", .handler = &ahnentafel_ids},
    {.title = "Genealogy Songs", .handler = &songs_menu},
    {.title = "Return to Main Menu"},
    {.title = nullptr},
};

constexpr MenuEntry kSystemUtilitiesMenu[] = {
    {.title = "Create Kinvault Data Files", .handler = &create_data_set},
    {.title = "Add/Change Patron Name and Address", .handler = &edit_patron},
    {.title = "Add/Change Printed Reports Title", .handler = &edit_start_numbers},
    {.title = "Temporarily Change Configuration", .handler = &config_change},
    {.title = "Statistics", .handler = &statistics},
    {.title = "Return to Main Menu"},
    {.title = nullptr},
};

// From here on come the functions for the main menu's own entries, each with a help topic of its
// own. They follow the tables they show and precede kMainMenu, which takes their addresses.
void data_entry_menu() { run_menu(kDataEntryMenu, "DATA ENTRY MENU", 4); }
void modify_data_menu() { run_menu(kModifyDataMenu, "MODIFY DATA MENU", 7); }
void delete_data_menu() { run_menu(kDeleteDataMenu, "DELETE DATA MENU", 14); }
void facts_fun_menu() { run_menu(kFactsFunMenu, "FACTS AND FUN MENU", 21); }
void system_utilities_menu() { run_menu(kSystemUtilitiesMenu, "SYSTEM UTILITIES MENU", 20); }

// Pedigree search and notes have their handlers in other modules and do not pass through
// run_menu(), so what must happen before they wait is up to them.
constexpr MenuEntry kMainMenu[] = {
    {.title = "Data Entry", .handler = &data_entry_menu},
    {.title = "Modify Data", .handler = &modify_data_menu},
    {.title = "Delete Data", .handler = &delete_data_menu},
    {.title = "Pedigree Search", .handler = &pedigree_browser},
    {.title = "Notes", .handler = &notes_menu},
    {.title = "Print Forms and Reports", .handler = &forms_reports_menu},
    {.title = "Facts and Fun", .handler = &facts_fun_menu},
    {.title = "System Utilities", .handler = &system_utilities_menu},
    {.title = "Return to System"},
    {.title = nullptr},
};

}  // namespace

// The only function here visible outside. It makes the same two calls as run_menu(), with the main
// table, and comes back to its caller once the menu is left.
void main_menu() {
  data_close_all();
  menu_run(kMainMenu, kProductTitle, "MAIN MENU", 2);
}

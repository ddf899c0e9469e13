// Two families written into the data files of the current directory for the tests of printed
// family reports: the Ashbys (a husband with parents and a second wife, three children: one
// married twice, one with only a christening and a burial, one stillborn) and the Brooks (14
// children), and a patron record. Also the small steps they are made of.
#pragma once

#include <functional>
#include <initializer_list>

#include "store/records.h"
#include "testing/print_test_fixture.h"

// An event of a typed date ("12 MAR 1820", "ABT 1824", "" for none) and place levels.
EventData fixture_event(const char* date, std::initializer_list<const char*> places = {});
// An ordinance of a typed date or status word for a date kind, and a temple code ("" none).
OrdinanceData fixture_ordinance(const char* date, const char* temple, int kind);
// A new individual with a given name ("" none), surname, sex and birth.
RecordNumber fixture_person(const char* given, const char* surname, char sex, const char* born,
                            std::initializer_list<const char*> place = {});
// Reads individual n, lets `how` change the record, and writes it back.
void fixture_change(RecordNumber n, const std::function<void(IndividualRecord&)>& how);
// A family as data entry links it (children oldest first), with its marriage event.
RecordNumber fixture_family(RecordNumber husband, RecordNumber wife,
                            std::initializer_list<RecordNumber> children,
                            const EventData& when = {});

struct FixtureFamilies {
  RecordNumber ashby = kNoRecord;  // marriage record numbers
  RecordNumber brook = kNoRecord;
};
// Builds both families (people 1-26, marriages 1-6) and the patron record.
FixtureFamilies fixture_families();

// The printing tests on these families: a fresh data set in the test's directory holding them,
// RINs printed on names, surnames as typed, ordinance fields shown, every field kind
// registered, today 2 January 2026.
class FamilyPrintTest : public PrintTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  FixtureFamilies families_;
};

// Families written straight into the data files of the current directory, linked the way data
// entry links them: test fixtures for the code that reads or changes family links.
#pragma once

#include <initializer_list>

#include "store/records.h"

// A new unattached individual of the given sex.
RecordNumber build_person(char sex);
// A new family of the spouses (kNoRecord: none) and the children in birth order.
RecordNumber build_family(RecordNumber husband, RecordNumber wife,
                          std::initializer_list<RecordNumber> children = {});

// The judge of every test that changes a data set: the data checker (qln-check's own module)
// must find the set sound.
#pragma once

#include <string>

// Checks the data set in `dir` as it stands on disk; the test fails with every problem the
// checker names (or that the set is unreadable).
void expect_sound(const std::string& dir);

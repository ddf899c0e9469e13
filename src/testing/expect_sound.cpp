/*
 * Runs the data checker on a directory and reports each problem as a test failure of its own.
 */
#include "testing/expect_sound.h"

#include <gtest/gtest.h>

#include "store/data_check.h"

void expect_sound(const std::string& dir) {
  DataCheckReport report = data_check(dir);
  EXPECT_TRUE(report.sound()) << (report.unreadable ? "the data set is unreadable" : "");
  for (const std::string& p : report.problems) ADD_FAILURE() << p;
}

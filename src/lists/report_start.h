// The start shared by the list reports: the report title is read from the data disk, the data
// files are closed, and the page image is made ready for pages of 66 lines of 80 columns. A
// list report then runs pr_begin, pr_start with the report title, its lines, pr_finish(true)
// (print/page_control.h).
#pragma once

#include <string_view>

// The page every list report prints on.
inline constexpr int kReportPageLines = 66;
inline constexpr int kReportPageColumns = 80;

// Loads the report title, closes the data files and sizes the page image. False when the page
// image could not be had; the report then ends without composing.
[[nodiscard]] bool report_start();

// The title line of the report being started: the disk's report title, with its disk number
// when it has one.
[[nodiscard]] std::string_view report_start_title();

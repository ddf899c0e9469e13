// The start shared by the list reports: the report title is read from the data disk, the data
// files are closed, and the page image is made ready for pages of 66 lines of 80 columns. A
// list report then runs pr_begin, pr_start with the report title (report_title of
// store/title_file.h), its lines, and pr_finish(true) (print/page_control.h).
#pragma once

// The page every list report prints on.
inline constexpr int kReportPageLines = 66;
inline constexpr int kReportPageColumns = 80;

// Loads the report title (empty when the disk has none), closes the data files and sizes the
// page image. False when the page image could not be had; the report then ends without
// composing.
[[nodiscard]] bool report_start();

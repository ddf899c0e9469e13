#include "lists/report_start.h"

#include <string>

#include "print/page_image.h"
#include "store/records.h"

namespace {
std::string g_title;
}  // namespace

bool report_start() {
  g_title.clear();  // PENDING: the report title loader
  data_close_all();
  return pr_size(kReportPageLines, kReportPageColumns);
}

std::string_view report_start_title() { return g_title; }

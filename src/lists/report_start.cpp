#include "lists/report_start.h"

#include "print/page_image.h"
#include "store/records.h"
#include "store/title_file.h"

bool report_start() {
  // A disk without a title record prints its reports without a title line.
  (void)report_title_load();
  data_close_all();
  return pr_size(kReportPageLines, kReportPageColumns);
}

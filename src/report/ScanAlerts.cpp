/*
 * Copies the cells and status code of each alert into a table record; a from at or past Count()
 * adds nothing.
 */
#include "report/ScanAlerts.h"

namespace tervane::report {

void AddScanAlerts(const AlertList& alerts, std::string_view file, AlertTable& table, size_t from) {
  for (size_t i = from; i < alerts.Count(); ++i) {
    AlertCells c = alerts.Cells(i);
    table.Add({c.dateTime, c.ip, c.request, c.description, c.status, alerts.StatusCode(i), file});
  }
}

}  // namespace tervane::report

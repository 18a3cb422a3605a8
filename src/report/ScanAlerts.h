// The bridge from a scan's alert list to the analysis table.
#pragma once

#include <string_view>

#include "engine/AlertList.h"
#include "report/AlertTable.h"

namespace tervane::report {

// Adds alerts [from, alerts.Count()) of a scan of the log at file to table,
// in order.
void AddScanAlerts(const AlertList& alerts, std::string_view file, AlertTable& table, size_t from = 0);

}  // namespace tervane::report

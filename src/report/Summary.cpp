/*
 * Summarize() counts the chosen rows by the table's integer ids, then fetches texts for the
 * entries it keeps. A second pass over the rows fills the timeline, whose bucket width depends on
 * the time span found by the first. SummaryText() renders the result and goes back to the table
 * for the rows it quotes, so it needs the same table that Summarize() read. HostNamesFromEntries()
 * builds a lookup that Summarize() can use to label the source addresses.
 */
#include "report/Summary.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace tervane::report {

namespace {

// The `top` ids by count, ties by text: a heap of the best so far, whose
// worst entry turns most ids away on their count alone.
template <class TextOf>
std::vector<Count> TopCounts(const std::vector<uint64_t>& counts, size_t top, const TextOf& textOf) {
  // Used as the heap's "less than", this order puts the least busy id at the front, where it can
  // be compared and dropped cheaply. The final sort uses it too, so the busiest id ends up first.
  auto busier = [&](uint32_t a, uint32_t b) {
    return counts[a] != counts[b] ? counts[a] > counts[b] : textOf(a) < textOf(b);
  };
  std::vector<uint32_t> best;
  if (top == 0) return {};
  for (uint32_t id = 0; id < counts.size(); ++id) {
    // Ids that no chosen row uses are left out, so the result can be shorter than top.
    if (counts[id] == 0) continue;
    if (best.size() < top) {
      best.push_back(id);
      std::push_heap(best.begin(), best.end(), busier);
    } else if (counts[id] >= counts[best.front()] && busier(id, best.front())) {
      std::pop_heap(best.begin(), best.end(), busier);
      best.back() = id;
      std::push_heap(best.begin(), best.end(), busier);
    }
  }
  std::sort(best.begin(), best.end(), busier);
  std::vector<Count> result;
  for (uint32_t id : best) result.push_back({std::string(textOf(id)), counts[id]});
  return result;
}

// Integer division rounds toward zero, so times before 1970 are shifted first: with step 3600, t =
// -1 gives -3600 / 3600 * 3600 = -3600, where plain division would give 0.
Instant FloorTo(Instant t, Instant step) { return t >= 0 ? t / step * step : (t - step + 1) / step * step; }

std::string Padded(uint64_t count, size_t width) {
  std::string text = std::to_string(count);
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

}  // namespace

Summary Summarize(const AlertTable& table, const std::vector<uint32_t>& rows, size_t top,
                  const HostNameLookup& hostName) {
  Summary s;
  s.total = rows.size();
  std::vector<uint64_t> perDescription(table.Descriptions().size());
  std::vector<uint64_t> sources(table.SourceCount()), paths(table.PathCount());
  for (uint32_t row : rows) {
    ++perDescription[table.DescriptionId(row)];
    int status = table.Status(row);
    int statusClass = StatusClass(status);
    // The array has six slots, so StatusClass() must return 0 to 5.
    ++s.statusClasses[statusClass];
    if (statusClass == 2 || statusClass == 3) s.answered.push_back(row);
    ++sources[table.SourceId(row)];
    ++paths[table.PathId(row)];
    Instant t = table.Time(row);
    // A row without a time is already in the counts above; it is left out of the time span and the
    // timeline only.
    if (t == AlertTable::kNoTime) {
      ++s.untimed;
      continue;
    }
    // Among rows with equal times, < keeps the earliest row as the first and >= below takes the
    // latest row as the last. A negative row number means no time has been stored yet.
    if (s.firstRow < 0 || t < s.first) s.first = t, s.firstRow = row;
    if (s.lastRow < 0 || t >= s.last) s.last = t, s.lastRow = row;
  }

  std::vector<uint32_t> order;  // description ids, busiest first
  for (uint32_t id = 0; id < perDescription.size(); ++id)
    if (perDescription[id] > 0) order.push_back(id);
  const auto& names = table.Descriptions();
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return perDescription[a] != perDescription[b] ? perDescription[a] > perDescription[b]
                                                  : names[a] < names[b];
  });
  // Maps a table description id to its position in s.descriptions, which is also the index into
  // each bucket's perDescription. Ids without rows keep 0, but the second pass never looks them up
  // because it walks the same rows.
  std::vector<uint32_t> place(perDescription.size());
  for (uint32_t i = 0; i < order.size(); ++i) {
    place[order[i]] = i;
    s.descriptions.push_back({names[order[i]], perDescription[order[i]]});
  }

  s.sources = TopCounts(sources, top, [&](uint32_t id) { return table.SourceText(id); });
  // Looking names up after the cut means at most top calls to hostName.
  if (hostName)
    for (Count& c : s.sources)
      if (std::string host = hostName(c.name); !host.empty()) c.name += " (" + host + ")";
  s.paths = TopCounts(paths, top, [&](uint32_t id) { return table.PathText(id); });

  if (s.firstRow >= 0) {
    Instant step = 3600;
    Instant span = FloorTo(s.last, step) - FloorTo(s.first, step);
    // Up to 1488 hourly buckets (62 days) stay hourly. Beyond that a bucket is a day, or several:
    // for 3000 days, (3000 + 1487) / 1488 = 3, so each bucket covers three days.
    if (span / step + 1 > static_cast<Instant>(kMaxBuckets)) {
      step = 86400;
      Instant days = (FloorTo(s.last, step) - FloorTo(s.first, step)) / step + 1;
      if (days > static_cast<Instant>(kMaxBuckets)) step *= (days + kMaxBuckets - 1) / kMaxBuckets;
    }
    s.bucketSeconds = step;
    // The start is floored again with the final step, so buckets begin at multiples of it counted
    // from 1970. Since start <= t <= s.last for every timed row, the index (t - start) / step
    // below stays under buckets.
    const Instant start = FloorTo(s.first, step);
    const size_t buckets = static_cast<size_t>((s.last - start) / step + 1);
    s.timeline.resize(buckets);
    for (size_t b = 0; b < buckets; ++b) {
      s.timeline[b].start = start + static_cast<Instant>(b) * step;
      s.timeline[b].perDescription.assign(order.size(), 0);
    }
    for (uint32_t row : rows) {
      Instant t = table.Time(row);
      if (t != AlertTable::kNoTime)
        ++s.timeline[static_cast<size_t>((t - start) / step)].perDescription[place[table.DescriptionId(row)]];
    }
  }
  return s;
}

std::string SummaryText(const Summary& s, const AlertTable& table, size_t maxAnswered) {
  std::string out;
  // No count can exceed the total, so its digits are wide enough for every column: with 1250
  // alerts, 37 is padded to "  37".
  const size_t width = std::to_string(s.total).size();
  auto section = [&](const std::string& title, const std::vector<Count>& counts) {
    out += "\n" + title + "\n";
    if (counts.empty()) out += "  (none)\n";
    for (const Count& c : counts) out += "  " + Padded(c.count, width) + "  " + c.name + "\n";
  };
  out += "Alerts: " + std::to_string(s.total) + "\n";
  if (s.suppressed > 0) out += "Suppressed by the allow-list: " + std::to_string(s.suppressed) + "\n";
  if (s.firstRow >= 0) {
    out +=
        "First seen: " + std::string(table.Row(s.firstRow).dateTime) + " (" + FormatUtc(s.first) + " UTC)\n";
    out += "Last seen:  " + std::string(table.Row(s.lastRow).dateTime) + " (" + FormatUtc(s.last) + " UTC)\n";
  }
  if (s.untimed > 0) out += "Without a readable time: " + std::to_string(s.untimed) + "\n";
  section("By attack description:", s.descriptions);
  std::vector<Count> classes;
  for (int c = 1; c <= 5; ++c)
    if (s.statusClasses[c] > 0) classes.push_back({std::to_string(c) + "xx", s.statusClasses[c]});
  if (s.statusClasses[0] > 0) classes.push_back({"other", s.statusClasses[0]});
  section("By status class:", classes);
  section("Top sources:", s.sources);
  section("Top targeted paths:", s.paths);
  out +=
      "\nAnswered with 2xx or 3xx (the attack may have worked): " + std::to_string(s.answered.size()) + "\n";
  for (size_t i = 0; i < s.answered.size() && i < maxAnswered; ++i) {
    AlertRecord r = table.Row(s.answered[i]);
    out.append("  ").append(r.dateTime).append(" - ").append(r.ip).append(" - ").append(r.request);
    out.append(" - ")
        .append(r.description)
        .append(" - ")
        .append(r.statusText.empty() ? r.statusCode : r.statusText);
    // The file is named only when the table holds several, as it would otherwise repeat on each
    // line.
    if (table.Files().size() > 1) out.append(" - ").append(r.file);
    out += "\n";
  }
  if (s.answered.size() > maxAnswered)
    out += "  ... and " + std::to_string(s.answered.size() - maxAnswered) + " more (see --csv or --html)\n";
  return out;
}

HostNameLookup HostNamesFromEntries(const std::vector<std::string>& entries) {
  // The returned function shares ownership of the map, so it and its copies stay valid after this
  // call and after entries is gone. Entries without " - " are skipped, the first " - " splits the
  // others, and a repeated address keeps its last host.
  auto names = std::make_shared<std::unordered_map<std::string, std::string>>();
  for (const std::string& entry : entries)
    if (size_t dash = entry.find(" - "); dash != std::string::npos)
      (*names)[entry.substr(0, dash)] = entry.substr(dash + 3);
  return [names](std::string_view address) {
    auto it = names->find(std::string(address));
    return it == names->end() ? std::string() : it->second;
  };
}

}  // namespace tervane::report

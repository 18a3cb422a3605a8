// The alerts of the last scan, in the order they arose: the report rows and
// the result lines both read from here.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace tervane {

// The five report cells of one alert: "Date / Time", "Intruder IP",
// "Request", "Attack Description", "Status".
struct AlertCells {
  std::string_view dateTime;     // date field, " ", time field
  std::string_view ip;           // ip field
  std::string_view request;      // method field, " ", request field, " ", version field
  std::string_view description;  // the check's description
  std::string_view status;       // status text ("" when the code has none)

  std::string_view operator[](int column) const;
};

// The result line of an alert: the cells joined with " - ".
std::string ResultLine(const AlertCells& cells);

// One line per alert, compact (the cells are stored once; the result line is
// the cells joined with " - ", so it is built when asked for).
class AlertList {
 public:
  // Appends an alert built from the line's fields; returns its index.
  // statusCode: the line's status field, kept for the analysis (not a cell).
  size_t Add(std::string_view date, std::string_view time, std::string_view ip, std::string_view method,
             std::string_view request, std::string_view version, std::string_view description,
             std::string_view status, std::string_view statusCode = {});
  void Clear();
  size_t Count() const { return records_.size(); }
  bool Empty() const { return records_.empty(); }

  // The views stay valid until Clear().
  AlertCells Cells(size_t index) const;
  // The status field of the alert's line, as Add() got it.
  std::string_view StatusCode(size_t index) const;
  // date " " time " - " ip " - " method " " request " " version " - " description " - " status
  std::string ResultLine(size_t index) const;
  // Every result line followed by CR LF, in alert order: the results file.
  std::string ToBytes() const;
  // Writes ToBytes() to path, replacing it. Throws CannotCreateFile, StreamWriteError.
  void SaveToFile(const std::string& path) const;

 private:
  struct Record {
    std::string text;  // date " " time, ip, method " " request " " version, status code, back to back
    uint32_t ipStart, requestStart, codeStart;
    uint32_t description, status;  // indices into texts_
  };
  uint32_t Intern(std::string_view text);

  std::vector<Record> records_;
  std::deque<std::string> texts_;  // descriptions and status texts, each once (a deque: views stay valid)
};

}  // namespace tervane

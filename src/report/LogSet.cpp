/*
 * Turns the log arguments into an ordered list of files. Folders are first expanded into their
 * files, then SplitRotation gives each name a set and an order within it, and a stable sort by
 * both puts the rotated files of a set oldest first. Only names and folder entries are looked at.
 */
#include "report/LogSet.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/Text.h"

namespace tervane::report {

namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

RotationName SplitRotation(std::string_view path) {
  std::string_view name = path;
  if (name.ends_with(".gz")) name.remove_suffix(3);
  RotationName r{std::string(name), INT64_MAX};
  size_t slash = name.rfind('/');
  size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > nameStart) {
    std::string_view number = name.substr(dot + 1);
    // "access.log.2.gz" gives set "access.log" and order -2, so higher numbers sort first. Six
    // digits at most keep the order at -999999 or above.
    if (AllDigits(number) && number.size() <= 6) {
      r.set = std::string(name.substr(0, dot));
      r.order = -std::stoll(std::string(number));
      return r;
    }
  }
  size_t dash = name.rfind('-');
  if (dash != std::string_view::npos && dash > nameStart) {
    std::string_view date = name.substr(dash + 1);
    // Eight digits are enough; they are not checked to be a real date.
    if (AllDigits(date) && date.size() == 8) {
      r.set = std::string(name.substr(0, dash));
      // Dated names sort below every numbered one and by their date.
      r.order = std::stoll(std::string(date)) - 1'000'000'000;
    }
  }
  return r;
}

std::vector<std::string> ExpandLogArguments(const std::vector<std::string>& arguments) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const std::string& argument : arguments) {
    std::error_code error;
    // A path that does not exist is not a folder either and stays in the list as a file.
    if (argument == "-" || !fs::is_directory(argument, error)) {
      files.push_back(argument);
      continue;
    }
    std::vector<std::string> inFolder;
    fs::directory_iterator it(argument, error), end;
    if (error) throw CannotOpenFile(argument);
    for (; it != end; it.increment(error)) {
      if (error) throw CannotOpenFile(argument);
      std::string name = it->path().filename().string();
      if (name.starts_with(".") || !it->is_regular_file(error)) continue;
      std::string folder = argument.ends_with("/") ? argument : argument + "/";
      inFolder.push_back(folder + name);
    }
    // Folder iteration has no defined order; sorting makes the result repeatable.
    std::sort(inFolder.begin(), inFolder.end());
    files.insert(files.end(), inFolder.begin(), inFolder.end());
  }

  std::map<std::string, size_t> setPlace;  // set name -> order of its first file
  struct Item {
    size_t set;
    int64_t order;
    size_t given;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < files.size(); ++i) {
    RotationName r = files[i] == "-" ? RotationName{"-", INT64_MAX} : SplitRotation(files[i]);
    // The size is taken before the insertion, so new sets get 0, 1, 2 and so on; a known set keeps
    // its place.
    auto [place, added] = setPlace.emplace(r.set, setPlace.size());
    items.push_back({place->second, r.order, i});
  }
  // Stability matters for equal orders: "x" and "x.gz" stay as given.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.set != b.set ? a.set < b.set : a.order < b.order;
  });
  std::vector<std::string> ordered;
  for (const Item& item : items) ordered.push_back(files[item.given]);
  return ordered;
}

}  // namespace tervane::report

#pragma once
// The rows of a Gantt chart, read from a project in the world format (gantt_svg.hpp draws them).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/gantt_svg.hpp"

namespace marlowick::cli {

struct ChartRow {
  enum class Mark { None, Added, Changed, Removed };
  int64_t uid = 0;
  std::string name;
  int level = 1;
  bool blank = false;
  bool summary = false;    // the rows after it, up to the next of its level or higher, are below it
  bool milestone = false;  // starts when it finishes
  std::optional<double> start, finish;  // date serials; none for a date that does not read
  int percent = 0;
  Mark mark = Mark::None;
  std::optional<double> ghostStart, ghostFinish;  // the old dates of a changed or removed row
};

// A dependency between two rows (indices into the rows): 0 FF, 1 FS, 2 SF, 3 SS.
struct ChartLink {
  size_t from, to;
  int type;
};

struct ChartSection {
  std::string title, file;
  std::vector<ChartRow> rows;  // outline order, removed rows last
  std::vector<ChartLink> links;
  bool marked = false;  // compared with a project before a run
};

ChartSection chartSection(const ChartProject& project);

}  // namespace marlowick::cli

/*
 * Turns projects into the text of one SVG document. ganttSvg gets the rows and links of each
 * project from chartSection, and a Drawing appends their elements to a single string. One axis,
 * taken from the dates of every section before anything is drawn, maps date serials to x, so the
 * projects line up. Sizes are worked out next, because the root element, the background and the
 * weekend stripes need them. From there the order of calls is the paint order: what is appended
 * later covers what came before.
 */
#include "cli/gantt_svg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cli/gantt_rows.hpp"
#include "common/dates.hpp"
#include "common/utf8.hpp"

namespace marlowick::cli {
namespace {

constexpr double kLabelWidth = 340;
constexpr double kRowHeight = 22;
constexpr double kHeaderHeight = 44;
constexpr double kTitleHeight = 26;
constexpr double kRightMargin = 24;
// Holds for spans of up to 42 days (42 * 28 is 1176 pixels); from 43 days on, kTimeWidth / days is
// smaller and takes over.
constexpr double kLargestDay = 28;  // pixels per day for a short schedule
constexpr double kIndent = 14;
constexpr int kDeepestIndent = 12;

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A coordinate with two decimals (exact: six), without trailing zeros.
std::string number(double value, bool exact = false) {
  char text[48];
  std::snprintf(text, sizeof text, exact ? "%.6f" : "%.2f", value);
  // Stripping zeros stops at the point, so "100.00" becomes "100." and then "100", and "12.50"
  // becomes "12.5". A tiny negative value prints as "-0.00" and ends as "0".
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// The time axis: whole days from the day before the earliest date to the day after the latest.
struct Axis {
  double start = 0, days = 2, dayWidth = kLargestDay;
  double x(double serial) const { return kLabelWidth + (serial - start) * dayWidth; }
  double right() const { return kLabelWidth + days * dayWidth; }
};

Axis axisOf(const std::vector<ChartSection>& sections) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  auto take = [&](const std::optional<double>& d) {
    if (d) lo = std::min(lo, *d), hi = std::max(hi, *d);
  };
  for (const ChartSection& s : sections) {
    for (const ChartRow& r : s.rows) {
      take(r.start), take(r.finish), take(r.ghostStart), take(r.ghostFinish);
    }
  }
  Axis axis;
  // No date was taken, so lo is still infinity and hi minus infinity: the default axis of two days
  // from serial 0 stands.
  if (lo > hi) return axis;
  // Dates from 45000.5 to 45003 give a start of 44999 and 5 days, so the right edge is 45004. The
  // whole start lets the loops over days step from midnight to midnight.
  axis.start = std::floor(lo) - 1;
  axis.days = std::ceil(hi) + 1 - axis.start;
  axis.dayWidth = std::min(kLargestDay, kTimeWidth / axis.days);
  return axis;
}

// The serial of midnight on a day.
double dayOf(int year, int month, int day) {
  DateParts parts;
  parts.year = year;
  parts.month = month;
  parts.day = day;
  parts.hour = parts.minute = parts.second = 0;
  return fromParts(parts).serial;
}

// Days from 1899-12-30, a Saturday: 0 Saturday, 1 Sunday, 2 Monday ...
int weekday(double day) {
  // floor, unlike a plain cast, puts a time before serial 0 on the day it belongs to. Adding 7
  // keeps the result from being negative: day -1 gives 6, a Friday.
  const auto n = static_cast<int64_t>(std::floor(day));
  return static_cast<int>(((n % 7) + 7) % 7);
}

// Builds one document from sections it holds by reference, which must outlive it. svg() moves the
// text out, so a Drawing serves a single call.
class Drawing {
 public:
  explicit Drawing(const std::vector<ChartSection>& sections)
      : sections_(sections), axis_(axisOf(sections)) {}

  std::string svg() {
    size_t rows = 0, hidden = 0;
    for (const ChartSection& s : sections_) {
      // Must share out the rows just as section() does with its budget, or the height would not
      // fit what is drawn. With 4990 rows counted, a section of 30 shows 10 and hides 20. The
      // inner min keeps the unsigned subtraction from wrapping.
      const size_t shown = std::min(s.rows.size(), kMaxRows - std::min(kMaxRows, rows));
      rows += shown;
      hidden += s.rows.size() - shown;
    }
    height_ = kHeaderHeight + static_cast<double>(sections_.size()) * kTitleHeight +
              static_cast<double>(rows + (hidden ? 1 : 0)) * kRowHeight + 8;
    width_ = axis_.right() + kRightMargin;
    open();
    weekends();
    header();
    double y = kHeaderHeight;
    size_t budget = kMaxRows;
    for (const ChartSection& s : sections_) y = section(s, y, budget);
    if (hidden) {
      text(8, y + 15, "#555", svgText(std::to_string(hidden) + " more rows not drawn"));
    }
    out_ += "</svg>\n";
    return std::move(out_);
  }

 private:
  void open() {
    // The axis values keep six decimals because an error in the day width grows with the span:
    // over 3653 days, 0.3285 written as 0.33 would be more than 5 pixels out at the right edge.
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width_) + "\" height=\"" +
            number(height_) + "\" viewBox=\"0 0 " + number(width_) + " " + number(height_) +
            "\" font-family=\"DejaVu Sans, Arial, sans-serif\" " +
            "font-size=\"12\" data-axis-start=\"" + number(axis_.start, true) +
            "\" data-time-left=\"" + number(kLabelWidth, true) + "\" data-day-width=\"" +
            number(axis_.dayWidth, true) + "\">\n";
    out_ += "<title>Gantt chart</title>\n";
    out_ +=
        "<defs><marker id=\"arrow\" viewBox=\"0 0 8 8\" refX=\"8\" refY=\"4\" markerWidth=\"7\" "
        "markerHeight=\"7\" orient=\"auto\"><path d=\"M0,0 L8,4 L0,8 z\" fill=\"#555\"/></marker>"
        "</defs>\n";
    rect(0, 0, width_, height_, "fill=\"#ffffff\"");
  }

  void rect(double x, double y, double w, double h, const std::string& rest) {
    out_ += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(w) +
            "\" height=\"" + number(h) + "\" " + rest + "/>\n";
  }
  void line(double x1, double y1, double x2, double y2, const char* colour) {
    out_ += "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
            "\" y2=\"" + number(y2) + "\" stroke=\"" + colour + "\"/>\n";
  }
  // escaped: the text as svgText gives it.
  void text(double x, double y, const char* colour, const std::string& escaped,
            const std::string& rest = "") {
    out_ += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" fill=\"" + colour + "\"" +
            (rest.empty() ? "" : " " + rest) + ">" + escaped + "</text>\n";
  }

  // Saturdays and Sundays, when days are wide enough to see.
  void weekends() {
    if (axis_.dayWidth < 3) return;
    for (double day = axis_.start; day < axis_.start + axis_.days; ++day) {
      if (weekday(day) <= 1) {
        rect(axis_.x(day), kHeaderHeight, axis_.dayWidth, height_ - kHeaderHeight,
             "fill=\"#eceff3\" class=\"weekend\"");
      }
    }
  }

  // Month (or year) labels on the first line, days (or Mondays, or months) on the second.
  void header() {
    rect(0, 0, width_, kHeaderHeight, "fill=\"#f6f7f9\"");
    line(0, kHeaderHeight, width_, kHeaderHeight, "#b9bec7");
    text(8, 36, "#333", "Task", "font-weight=\"bold\"");
    legend();
    const double end = axis_.start + axis_.days;
    if (axis_.dayWidth >= 3) {
      // Every day has its number up to a span of 75 days (1200 / 75 is 16 pixels); from there to
      // 400 days only Mondays have one.
      const bool everyDay = axis_.dayWidth >= 16;
      for (double day = axis_.start; day < end; ++day) {
        const DateParts p = toParts(Date{day});
        // The first day is labelled too, or a chart starting in mid-month would not name that
        // month.
        if (p.day == 1 || day == axis_.start) {
          text(axis_.x(day) + 2, 16, "#333",
               std::string(kMonths[p.month - 1]) + " " + std::to_string(p.year));
          line(axis_.x(day), 0, axis_.x(day), kHeaderHeight, "#b9bec7");
        }
        if (everyDay || weekday(day) == 2) {
          text(axis_.x(day) + 2, 36, "#555", std::to_string(p.day), "font-size=\"10\"");
        }
      }
      return;
    }
    // Wider spans: a label at the start of every month or every few years.
    const DateParts first = toParts(Date{axis_.start});
    const double perYear = axis_.dayWidth * 365.25;
    // Leaves at least 48 pixels for a year label: a span of 120 years has 10 pixels a year, so the
    // step is 5 and labels stand 50 apart.
    const int step = perYear >= 48 ? 1 : static_cast<int>(std::ceil(48 / perYear));
    for (int year = first.year; year <= 9999; year += step) {
      const double day = dayOf(year, 1, 1);
      if (day >= end) break;
      if (day >= axis_.start) {
        text(axis_.x(day) + 2, 16, "#333", std::to_string(year));
        line(axis_.x(day), 0, axis_.x(day), kHeaderHeight, "#b9bec7");
      }
      // Month names need 24 pixels for 30 days, a day width of 0.8, which spans of up to 1500 days
      // have.
      for (int month = 1; step == 1 && axis_.dayWidth * 30 >= 24 && month <= 12; ++month) {
        const double start = dayOf(year, month, 1);
        if (start >= axis_.start && start < end) {
          text(axis_.x(start) + 2, 36, "#555", kMonths[month - 1], "font-size=\"10\"");
        }
      }
    }
  }

  // Draws nothing unless some section was compared with an earlier state. The first three colours
  // repeat the tints in row(), so the two have to change together.
  void legend() {
    if (std::none_of(sections_.begin(), sections_.end(),
                     [](const ChartSection& s) { return s.marked; })) {
      return;
    }
    double x = 50;
    auto item = [&](const char* fill, const char* label) {
      rect(x, 27, 10, 10, std::string("fill=\"") + fill + "\" stroke=\"#999\"");
      text(x + 14, 36, "#333", label, "font-size=\"11\"");
      x += 66;
    };
    item("#d8f3d8", "added");
    item("#ffe9c7", "changed");
    item("#fbd5d5", "removed");
    rect(x, 27, 18, 10, "fill=\"none\" stroke=\"#777\" stroke-dasharray=\"3 2\"");
    text(x + 22, 36, "#333", "old dates", "font-size=\"11\"");
  }

  double section(const ChartSection& s, double y, size_t& budget) {
    rect(0, y, width_, kTitleHeight, "fill=\"#e4e8ee\"");
    // Title and file are escaped separately because the tspan around the file is markup, and
    // text() writes what it is given as it stands.
    std::string title = svgText(s.title, 2 * kNameLength);
    if (!s.file.empty())
      title += " <tspan fill=\"#667\">(" + svgText(s.file, 2 * kNameLength) + ")</tspan>";
    text(8, y + 18, "#111", title, "font-weight=\"bold\"");
    y += kTitleHeight;
    const size_t shown = std::min(s.rows.size(), budget);
    budget -= shown;
    // Has an entry for drawn rows only, so its size tells arrows() which links lead to a row left
    // out.
    std::vector<double> rowY(shown);
    for (size_t i = 0; i < shown; ++i) {
      rowY[i] = y;
      row(s.rows[i], y);
      y += kRowHeight;
    }
    // Comes after the rows because a link may lead to a row further down, whose y is not known
    // before; it also puts the arrows over the bars.
    arrows(s, rowY);
    return y;
  }

  void row(const ChartRow& r, double y) {
    static const char* const tints[] = {nullptr, "#d8f3d8", "#ffe9c7", "#fbd5d5"};
    static const char* const signs[] = {"", "+ ", "~ ", "\xE2\x88\x92 "};
    // Indexes both tables, so their entries must follow the order of ChartRow::Mark.
    const int m = static_cast<int>(r.mark);
    if (tints[m])
      rect(0, y, width_, kRowHeight, std::string("fill=\"") + tints[m] + "\" opacity=\"0.75\"");
    line(0, y + kRowHeight, width_, y + kRowHeight, "#eef0f2");
    if (r.blank) return;
    const double indent = 8 + std::min(r.level, kDeepestIndent) * kIndent;
    const bool removed = r.mark == ChartRow::Mark::Removed;
    std::string rest = r.summary ? "font-weight=\"bold\"" : "";
    if (removed) rest = "text-decoration=\"line-through\"";
    text(indent - kIndent + 6, y + 15, removed ? "#a33" : "#222",
         signs[m] + svgText(r.name, kNameLength), rest);
    // Drawn before the bar, so that the bar covers it, and before the date test, so that a row
    // without current dates can still show its old ones.
    if (r.ghostStart && r.ghostFinish) ghost(r, y);
    if (!r.start || !r.finish) return;
    const std::string uid = " data-uid=\"" + std::to_string(r.uid) + "\"";
    const double x1 = axis_.x(*r.start), w = std::max(1.0, axis_.x(*r.finish) - x1);
    if (r.milestone) {
      const double cy = y + kRowHeight / 2;
      out_ += "<path class=\"milestone\"" + uid + " data-x=\"" + number(x1) + "\" d=\"M" +
              number(x1) + "," + number(cy - 7) + " L" + number(x1 + 7) + "," + number(cy) + " L" +
              number(x1) + "," + number(cy + 7) + " L" + number(x1 - 7) + "," + number(cy) +
              " z\" fill=\"#222\"/>\n";
    } else if (r.summary) {
      rect(x1, y + 6, w, 6, "class=\"summary\"" + uid + " fill=\"#222\"");
      for (double x : {x1, x1 + w}) {
        out_ += "<path d=\"M" + number(x - 5) + "," + number(y + 12) + " L" + number(x + 5) + "," +
                number(y + 12) + " L" + number(x) + "," + number(y + 17) + " z\" fill=\"#222\"/>\n";
      }
    } else {
      rect(x1, y + 5, w, 12, "class=\"bar\"" + uid + " rx=\"2\" fill=\"#3b6fd4\"");
      // A 4-day bar at 28 pixels a day is 112 wide; at 25 percent the first 28 are darkened.
      if (r.percent > 0) {
        rect(x1, y + 5, w * r.percent / 100.0, 12, "class=\"done\" rx=\"2\" fill=\"#173d8a\"");
      }
    }
  }

  void ghost(const ChartRow& r, double y) {
    const double x1 = axis_.x(*r.ghostStart), w = std::max(1.0, axis_.x(*r.ghostFinish) - x1);
    const char* colour = r.mark == ChartRow::Mark::Removed ? "#c0392b" : "#777";
    // Reaches 2 pixels above and below the bar, so the dashes still show where old and new dates
    // agree.
    rect(x1, y + 3, w, 16,
         "class=\"ghost\" data-uid=\"" + std::to_string(r.uid) + "\" fill=\"none\" stroke=\"" +
             colour + "\" stroke-dasharray=\"4 2\"");
  }

  // Predecessor to successor: from its finish (or start) to the successor's start (or finish).
  void arrows(const ChartSection& s, const std::vector<double>& rowY) {
    for (const ChartLink& link : s.links) {
      // The count runs on across sections, and links skipped below do not use it up.
      if (arrowsDrawn_ >= kMaxArrows) return;
      if (link.from >= rowY.size() || link.to >= rowY.size()) continue;
      const ChartRow& a = s.rows[link.from];
      const ChartRow& b = s.rows[link.to];
      if (!a.start || !a.finish || !b.start || !b.finish) continue;
      const bool fromFinish = link.type == 0 || link.type == 1;
      const bool toStart = link.type == 1 || link.type == 3;
      const double x1 = axis_.x(fromFinish ? *a.finish : *a.start);
      const double x2 = axis_.x(toStart ? *b.start : *b.finish);
      const double y1 = rowY[link.from] + kRowHeight / 2, y2 = rowY[link.to] + kRowHeight / 2;
      // The x of the vertical leg. With x1 at 400 and x2 at 456, finish to start turns at 406 and
      // ends at 455; finish to finish turns at 462, beyond both finishes, and comes back to 457. A
      // link from a start turns 6 pixels left of the smaller x.
      const double xm = fromFinish ? std::max(x1, toStart ? x1 : x2) + 6 : std::min(x1, x2) - 6;
      const double end = toStart ? x2 - 1 : x2 + 1;
      out_ += "<path class=\"link\" d=\"M" + number(x1) + "," + number(y1) + " H" + number(xm) +
              " V" + number(y2) + " H" + number(end) +
              "\" fill=\"none\" stroke=\"#555\" marker-end=\"url(#arrow)\"/>\n";
      ++arrowsDrawn_;
    }
  }

  const std::vector<ChartSection>& sections_;
  Axis axis_;
  double width_ = 0, height_ = 0;
  size_t arrowsDrawn_ = 0;
  std::string out_;
};

// What XML 1.0 allows, except line feed and carriage return, which svgText has already turned into
// spaces. Surrogates, U+FFFE and U+FFFF fall into the gaps between the ranges.
bool xmlCharacter(char32_t cp) {
  return cp == 0x9 || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

}  // namespace

std::string svgText(std::string_view text, size_t maxChars) {
  std::string out;
  size_t chars = 0;
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = 0;
    size_t length = decodeUtf8(text, pos, cp);
    if (length == 0) {
      // One undecodable byte becomes one U+FFFD and reading resumes at the next byte; without a
      // length of 1 the loop would stay here.
      cp = 0xFFFD;
      length = 1;
    }
    pos += length;
    // Cuts only when text remains after this character: with a limit of 48, a name of 48
    // characters stays whole, while one of 49 keeps 47 and the ellipsis. Characters are counted
    // before escaping, so an escape is not cut in half.
    if (chars + 1 == maxChars && pos < text.size()) {
      out += "\xE2\x80\xA6";  // the ellipsis
      break;
    }
    ++chars;
    // Each continue goes to the next round of the loop, past the encodeUtf8 that would write the
    // character a second time.
    switch (cp) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      case '\'':
        out += "&#39;";
        continue;
      case '\n':
      case '\r':
      case '\t':
        out += ' ';
        continue;
      default:
        break;
    }
    encodeUtf8(xmlCharacter(cp) ? cp : 0xFFFD, out);
  }
  return out;
}

std::string ganttSvg(const std::vector<ChartProject>& projects) {
  std::vector<ChartSection> sections;
  sections.reserve(projects.size());
  for (const ChartProject& project : projects) sections.push_back(chartSection(project));
  return Drawing(sections).svg();
}

}  // namespace marlowick::cli

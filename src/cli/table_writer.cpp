/*
 * Turns the result of one call into an aligned text table when it is a list of records, and
 * declines it otherwise. The items are first gathered into a sparse Table whose columns grow as
 * new names turn up. Output starts only once every item has proved to be a record: a headline,
 * then the header, a rule and the rows, each filled out to all columns. A column is as wide as its
 * widest cell, so the whole list must be gathered before the first row is written.
 */
#include "cli/table_writer.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/collection.hpp"
#include "common/dates.hpp"
#include "common/dictionary.hpp"
#include "common/utf8.hpp"
#include "input/value_writer.hpp"

namespace marlowick::cli {
namespace {

using Row = std::vector<std::string>;

// Rows are sparse because a later row may still add columns. The pairs refer to columns by index,
// which stays valid since columns are only ever appended.
struct Table {
  std::vector<std::string> columns;
  std::vector<std::vector<std::pair<size_t, std::string>>> rows;  // (column, cell) pairs
};

// A cell: text as it is (control characters escaped), numbers and dates plain, nested values as
// JSON.
std::string cellOf(const Variant& value) {
  std::string text;
  switch (value.type()) {
    case Variant::Type::Empty:
      return text;
    case Variant::Type::String: {
      const std::string& s = value.asString();
      // A line break inside a cell would split the row and broken UTF-8 would spoil the width
      // count, so such text goes out as a JSON string instead.
      if (std::none_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20; }) &&
          invalidUtf8(s) == std::string::npos) {
        return s;
      }
      input::writeJsonString(text, s);
      return text;
    }
    case Variant::Type::Date:
      return formatIsoDate(value.asDate());
    default:
      input::writeValue(text, value, input::ValueStyle::Plain);
      return text;
  }
}

// Finds the column by exact name or appends it: records with keys a, b and then c, a give the
// columns a, b, c.
size_t columnOf(Table& table, const std::string& name) {
  auto it = std::find(table.columns.begin(), table.columns.end(), name);
  if (it != table.columns.end()) return static_cast<size_t>(it - table.columns.begin());
  table.columns.push_back(name);
  return table.columns.size() - 1;
}

// A row from an item of the list (a plain value is a row of one column, "value"); false when the
// item is an object that is no record.
bool addRow(Table& table, const Variant& item, const std::string* key) {
  std::vector<std::pair<size_t, std::string>> row;
  // Looked up before the item's own columns, so that the key becomes the first column.
  if (key) row.emplace_back(columnOf(table, "key"), *key);
  if (item.isArray()) {
    size_t n = 0;
    for (const Variant& v : item.asArray().items)
      row.emplace_back(columnOf(table, std::to_string(++n)), cellOf(v));
  } else if (!item.isObject()) {
    row.emplace_back(columnOf(table, "value"), cellOf(item));
  } else if (!item.asObject()) {
    // A null object is no record. The false makes tableOf drop the whole table, with the columns
    // added so far.
    return false;
  } else if (auto dict = std::dynamic_pointer_cast<Dictionary>(item.asObject())) {
    for (const auto& [k, v] : *dict) row.emplace_back(columnOf(table, k), cellOf(v));
  } else if (auto coll = std::dynamic_pointer_cast<Collection>(item.asObject())) {
    size_t n = 0;
    for (const Variant& v : *coll)
      row.emplace_back(columnOf(table, std::to_string(++n)), cellOf(v));
  } else {
    return false;
  }
  table.rows.push_back(std::move(row));
  return true;
}

// The table of a result, none when it is no list of records.
std::optional<Table> tableOf(const Variant& result) {
  Table table;
  if (result.isArray()) {
    for (const Variant& item : result.asArray().items) {
      if (!addRow(table, item, nullptr)) return std::nullopt;
    }
    return table;
  }
  if (!result.isObject() || !result.asObject()) return std::nullopt;
  if (auto coll = std::dynamic_pointer_cast<Collection>(result.asObject())) {
    for (const Variant& item : *coll) {
      if (!addRow(table, item, nullptr)) return std::nullopt;
    }
    return table;
  }
  if (auto dict = std::dynamic_pointer_cast<Dictionary>(result.asObject())) {
    for (const auto& [key, item] : *dict) {
      if (!addRow(table, item, &key)) return std::nullopt;
    }
    return table;
  }
  return std::nullopt;
}

// Width in characters (code points), which is how a terminal lines most text up.
size_t widthOf(const std::string& text) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): an e with an acute accent
  // is C3 A9, two bytes but width 1.
  size_t width = 0;
  for (unsigned char c : text) width += (c & 0xC0) != 0x80;
  return width;
}

// The width must be no less than the text's own, or the unsigned subtraction wraps round to a huge
// count; writeTable ensures this by taking the maximum over header and cells. The 2 is the gap
// between columns.
void writePadded(std::string& out, const std::string& text, size_t width, bool last) {
  out += text;
  if (!last) out.append(width - widthOf(text) + 2, ' ');
}

void writeRow(std::string& out, const Row& cells, const std::vector<size_t>& widths) {
  const size_t start = out.size();
  for (size_t c = 0; c < cells.size(); ++c) {
    writePadded(out, cells[c], widths[c], c + 1 == cells.size());
  }
  // Empty cells at the end leave no blanks behind.
  while (out.size() > start && out.back() == ' ') out.pop_back();
  out += '\n';
}

}  // namespace

bool writeTable(std::string& out, const Answer& answer) {
  // Built before anything is appended, so that out is untouched when the answer is false.
  std::optional<Table> table = tableOf(answer.result);
  if (!table) return false;
  const size_t n = table->rows.size();
  out += "call " + std::to_string(answer.call) + " " + std::string(answer.op) + ": " +
         std::to_string(n) + (n == 1 ? " row" : " rows") + ", error " +
         std::to_string(answer.errorNumber);
  if (answer.errorNumber != 0) out += " " + answer.errorMessage;
  if (!answer.errorDetail.empty()) out += " (" + answer.errorDetail + ")";
  out += '\n';
  // An empty list, or a list of empty records, has no columns; the headline is then the whole
  // output.
  if (table->columns.empty()) return true;
  std::vector<Row> rows;
  rows.reserve(n);
  for (const auto& pairs : table->rows) {
    // A column the record lacks stays an empty cell.
    Row row(table->columns.size());
    for (const auto& [column, cell] : pairs) row[column] = cell;
    rows.push_back(std::move(row));
  }
  std::vector<size_t> widths(table->columns.size());
  for (size_t c = 0; c < widths.size(); ++c) {
    widths[c] = widthOf(table->columns[c]);
    for (const Row& row : rows) widths[c] = std::max(widths[c], widthOf(row[c]));
  }
  writeRow(out, table->columns, widths);
  Row rules;
  for (size_t width : widths) rules.push_back(std::string(width, '-'));
  writeRow(out, rules, widths);
  for (const Row& row : rows) writeRow(out, row, widths);
  return true;
}

}  // namespace marlowick::cli

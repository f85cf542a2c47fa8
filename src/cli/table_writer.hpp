#pragma once
// --format table: a list of records as aligned columns, as a database shell shows a query.
//
//   call 2 GetValue: 3 rows, error 0
//   RevName  RevDes      TaskSDate
//   -------  ----------  -------------------
//   T-1      Foundation  2025-01-06T08:00:00
//
// A list is a Collection or Array whose items are Dictionaries (a column per key, in the order
// keys first appear), Collections or Arrays (columns 1, 2, ...) or plain values (one column
// "value"). A Dictionary is a list too, its keys in a first column "key": of records, or of
// plain values (columns "key" and "value").
#include <string>

#include "cli/answer_writer.hpp"

namespace marlowick::cli {

// Writes the answer as a table and returns true when its result is a list of records; writes
// nothing and returns false otherwise.
bool writeTable(std::string& out, const Answer& answer);

}  // namespace marlowick::cli

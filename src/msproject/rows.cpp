/*
 * Drops the Nothing rows from a by-value vector of the items, so the collection keeps its blanks;
 * erase_if preserves the order of the rest.
 */
#include "msproject/rows.hpp"

namespace marlowick {
namespace {

template <class Row>
std::vector<Ref<Row>> withoutBlanks(std::vector<Ref<Row>> rows) {
  std::erase_if(rows, [](const Ref<Row>& row) { return row.isNothing(); });
  return rows;
}

}  // namespace

std::vector<Ref<Task>> nonBlankRows(const Ref<Tasks>& tasks) {
  return withoutBlanks(tasks->Items());
}

std::vector<Ref<Resource>> nonBlankRows(const Ref<Resources>& resources) {
  return withoutBlanks(resources->Items());
}

}  // namespace marlowick

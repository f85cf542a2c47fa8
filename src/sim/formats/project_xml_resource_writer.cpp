// Writing resources and assignments into a project XML document.
#include <unordered_set>

#include "sim/formats/project_xml_writer.hpp"

namespace marlowick::sim::xmlwrite {

// Sets the children of one Resource element from the state's row at index; the caller has already
// set UID. ID is the one-based position in the state, so moving a resource changes its ID but not
// its UID. A null original means the row is new.
void Writer::writeResource(Element& e, const json& resource, xml_node original, size_t index) {
  std::string owner = "resource " + std::to_string(resourceUids_[index]);
  e.set("ID", std::to_string(index + 1));
  // A blank row gets ID and IsNull alone; the return keeps name, type and fields from being read
  // out of it.
  if (isBlank(resource)) {
    e.set("IsNull", "1");
    return;
  }
  if (!original) e.set("IsNull", "0");
  writeText(e, "Name", resource, "name", owner);
  long long type = optionalInteger(resource, "type", 0, owner);
  if (type < 0 || type > 2) badValue(owner + " type", resource["type"]);
  // XML Type 1 is a work resource, 0 a material or cost one; IsCostResource marks cost.
  std::string_view heldType = xml::trimSpace(textIn(e.find("Type")));
  std::string_view heldCost = xml::trimSpace(textIn(e.find("IsCostResource")));
  // A held Type of 2 counts as cost even without IsCostResource, so a cost resource stored that
  // way keeps its elements as they are.
  bool wasCost = heldCost == "1" || heldCost == "true" || heldType == "2";
  // Without a Type, the resource was read as a work resource.
  long long was = wasCost                                                    ? 2
                  : heldType == "0"                                          ? 1
                  : heldType == "1" || (heldType.empty() && !e.find("Type")) ? 0
                                                                             : -1;
  // The two elements are set together, since neither alone tells the three types apart: 0 gives
  // Type 1 and cost 0, 1 gives 0 and 0, 2 gives 0 and 1. A held Type that is not understood, say
  // 7, makes was -1, which matches no valid type and so forces the rewrite.
  if (!original || was != type) {
    e.set("Type", type == 0 ? "1" : "0");
    e.set("IsCostResource", type == 2 ? "1" : "0");
  }
  writeText(e, "EmailAddress", resource, "email", owner);
  auto fields = resource.find("fields");
  writeFields(
      e,
      shownFields(fields == resource.end() ? json::object() : *fields, pjResource, titles_, owner),
      pjResource, owner);
}

// Rows come out in the state's order, each paired by UID with the document's row where there is
// one. A held UID that the state no longer has is never asked for in the loop, so nothing is
// written for it here.
void Writer::writeResources(xml_node original) {
  auto held = rowsByUid(original);
  // The unnamed placeholder (UID 0) is not the application's row; it stays.
  if (auto placeholder = held.find(0); placeholder != held.end()) {
    keepRow(placeholder->second);
  }
  for (size_t row = 0; row < from_.resources(); ++row) {
    json slot;
    const json& resource = from_.resource(row, slot);
    if (!resource.is_object()) badValue("resource " + std::to_string(row + 1), resource);
    long long uid = resourceUids_[row];
    xml_node was = heldRow(held, uid);
    writeRow(was, "Resource", xmlorder::kResourceOrder, [&](Element& e) {
      e.set("UID", std::to_string(uid));
      writeResource(e, resource, was, row);
    });
  }
}

// Clears out first, so a caller can reuse one vector from task to task. The uid only serves the
// error text. A missing key gives units 1, work 0 or delay 0; the amounts are passed on
// unconverted, for writeAssignment to check.
void JsonRows::assignments(size_t row, long long uid, std::vector<AssignmentValues>& out) const {
  out.clear();
  const json& items = listOf(listOf(project_, "tasks")[row], "assignments");
  if (items.empty()) return;
  const std::string owner = "task " + std::to_string(uid) + " assignment";
  for (const json& item : items) {
    if (!item.is_object() || !item.contains("resource")) badValue(owner, item);
    AssignmentValues& made = out.emplace_back();
    made.resource = integerValue(item["resource"], owner + " resource");
    made.units = item.value("units", json(1));
    made.work = item.value("work", json(0));
    made.delay = item.value("delay", json(0));
  }
}

void Writer::writeAssignment(Element& e, const AssignmentValues& item, xml_node original,
                             long long task, const std::string& owner) {
  e.set("TaskUID", std::to_string(task));
  e.set("ResourceUID", std::to_string(item.resource));
  const json& work = item.work;
  const json& delay = item.delay;
  const Named delayWhat{owner, "delay"}, workWhat{owner, "work"};
  double delayMinutes = durationValue(delay, delayWhat).first;
  double workMinutes = durationValue(work, workWhat).first;
  const long long delayTenths = tenths(delayMinutes, delayWhat, delay);
  tenths(workMinutes, workWhat, work);  // range checks
  // Delay is held in tenths of a minute: 900 reads as 90 minutes. A missing or unreadable Delay
  // counts as 0, so an existing row without one is left alone while the state's delay is 0 too.
  double heldDelay = static_cast<double>(parseInteger(textIn(e.find("Delay"))).value_or(0)) / 10;
  auto heldWork = units::isoMinutes(xml::trimSpace(textIn(e.find("Work"))));
  if (!original || amountAsHeld(minutesJson(heldDelay), false) != amountAsHeld(delay, false)) {
    e.set("Delay", std::to_string(delayTenths));
  }
  // Without a Work element the assignment was read with none.
  if (!original || (!heldWork && e.find("Work")) ||
      amountAsHeld(minutesJson(heldWork.value_or(0)), false) != amountAsHeld(work, false)) {
    e.set("Work", units::isoText(workMinutes));
  }
  // A number, or one tagged with its type ({"Double": 2.0}, as the state saves an integral
  // Double).
  const json& given = item.units;
  double units = unitsValue(given, Named{owner, "units"});
  auto heldUnits = parseNumber(textIn(e.find("Units")));
  // Missing or unreadable Units count as 1, so a new assignment at 1 gets no Units element here,
  // while one at 0.5 does.
  if (heldUnits ? *heldUnits != units : units != 1) {
    // Whole values are printed as integers, 2.0 as 2, because a JSON dump would give 2.0. The 9e15
    // bound keeps the cast within long long.
    bool whole = units == std::floor(units) && std::fabs(units) < 9e15;
    e.set("Units", whole ? std::to_string(static_cast<long long>(units)) : json(units).dump());
  }
}

// The last of the task's assignments to the resource, if any.
const AssignmentValues* assignmentTo(const std::vector<AssignmentValues>& items,
                                     long long resource) {
  for (auto at = items.rbegin(); at != items.rend(); ++at) {
    if (at->resource == resource) return &*at;
  }
  return nullptr;
}

// Works in two passes: the document's rows are kept, updated or dropped in their own order, then
// the state's assignments that none of them covered are added as new rows.
void Writer::writeAssignments(xml_node original) {
  // The rows the state holds, and the resources.
  std::unordered_map<long long, size_t> taskRows;
  taskRows.reserve(from_.tasks());
  // Both special UIDs are put in beforehand, so rows that use them pass the deleted-resource test
  // below.
  std::unordered_set<long long> resources = {0, kUnassigned};
  resources.reserve(resourceUids_.size() + 2);
  for (size_t row = 0; row < from_.tasks(); ++row) {
    if (!from_.blankTask(row)) taskRows[taskUids_[row]] = row;
  }
  for (size_t row = 0; row < resourceUids_.size(); ++row) resources.insert(resourceUids_[row]);
  // Every assignment the rows hold is checked before any is written.
  std::vector<AssignmentValues> items;
  if (from_.assignmentsChecked()) {
    for (const auto& [uid, row] : taskRows) from_.assignments(row, uid, items);
  }
  long long largest = 0;
  // By task: the resources of its assignments written from the document's rows, and how many of
  // the assignments of the row looked at that leaves out of the new ones.
  struct Done {
    long long first = 0;
    std::vector<long long> others;
    // For items with resources 3, 3 and 5, a held row for 3 covers two and one for 5 covers the
    // third; covered then equals assignments and the second pass can skip the task.
    size_t row = 0, assignments = 0, covered = 0;
    bool has(long long resource) const {
      return resource == first || std::find(others.begin(), others.end(), resource) != others.end();
    }
  };
  std::unordered_map<long long, Done> done;
  done.reserve(taskRows.size());
  if (original) {
    for (xml_node held = original.first_child(); held; held = held.next_sibling()) {
      if (held.type() != pugi::node_element) continue;
      long long uid = parseInteger(textIn(childNamed(held, "UID"))).value_or(0);
      // Taken before any row is dropped, so a dropped row's UID is not given out again: with 4
      // kept and 9 dropped, the first new row gets 10.
      largest = std::max(largest, uid);
      auto task = parseInteger(textIn(childNamed(held, "TaskUID")));
      auto resource = parseInteger(textIn(childNamed(held, "ResourceUID")));
      auto taskRow = task ? taskRows.find(*task) : taskRows.end();
      if (!task || !resource || (*task != 0 && taskRow == taskRows.end()) ||
          !resources.count(*resource))
        continue;  // its task or resource was deleted
      // Task 0 may have no entry in taskRows, so its rows must leave through keepRow before
      // taskRow is dereferenced below.
      bool modelled = *resource != kUnassigned && *resource != 0 && *task != 0;
      if (!modelled) {
        keepRow(held);
        continue;
      }
      from_.assignments(taskRow->second, *task, items);
      const AssignmentValues* now = assignmentTo(items, *resource);
      if (!now) continue;  // unassigned since
      auto [at, made] = done.try_emplace(*task);
      Done& row = at->second;
      // A second held row for the same task and resource is still written, but not counted again,
      // which would make covered too large. For a new entry has() is not asked, as first is still
      // its default 0.
      if (made || !row.has(*resource)) {
        if (made) {
          row.first = *resource;
        } else {
          row.others.push_back(*resource);
        }
        row.row = taskRow->second;
        row.assignments = items.size();
        row.covered +=
            static_cast<size_t>(std::count_if(items.begin(), items.end(), [&](const auto& item) {
              return item.resource == *resource;
            }));
      }
      const std::string owner = "task " + std::to_string(*task) + " assignment";
      writeRow(held, "Assignment", xmlorder::kAssignmentOrder,
               [&](Element& e) { writeAssignment(e, *now, held, *task, owner); });
    }
  }
  for (size_t row = 0; row < from_.tasks(); ++row) {
    if (from_.blankTask(row)) continue;
    long long task = taskUids_[row];
    auto written = done.find(task);
    // The counts belong to the row they were taken from; another row sharing the task's UID has to
    // be looked at itself.
    if (written != done.end() && written->second.row == row &&
        written->second.covered == written->second.assignments)
      continue;
    from_.assignments(row, task, items);
    for (const AssignmentValues& item : items) {
      if (written != done.end() && written->second.has(item.resource)) continue;
      Element e = newChild(rows_.parent(), "Assignment", xmlorder::kAssignmentOrder);
      e.set("UID", std::to_string(++largest));
      writeAssignment(e, item, xml_node(), task, "task " + std::to_string(task) + " assignment");
    }
  }
}

}  // namespace marlowick::sim::xmlwrite

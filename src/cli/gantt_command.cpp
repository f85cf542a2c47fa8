/*
 * Parses the gantt command line and draws the chart. runGantt loads the input as a world, takes a
 * snapshot of its state, picks the projects to draw, renders them as SVG and writes the file. A
 * project document is wrapped in a world of one project, so both kinds of input share the same
 * path from there on. Failures leave as UsageError, ScriptError or FileError, depending on whether
 * the command line, the input or the file is at fault.
 */
#include "cli/gantt_command.hpp"

#include <filesystem>
#include <utility>

#include "cli/gantt_svg.hpp"
#include "cli/schedule_diff.hpp"
#include "cli/script.hpp"
#include "common/automation_error.hpp"
#include "common/text.hpp"
#include "input/json_text.hpp"
#include "sim/formats/document_file.hpp"
#include "sim/model/world.hpp"

namespace marlowick::cli {
namespace {

// false makes the hint point to the general help, not to that of run.
[[noreturn]] void usage(const std::string& message) { throw UsageError(message, false); }

// "--name VALUE" or "--name=VALUE" (also the short name given); i is moved past what was used.
bool takeValue(const std::vector<std::string>& args, size_t& i, std::string_view name,
               std::string_view shortName, std::optional<std::string>& slot) {
  // Returns false with i and slot untouched when the argument is some other option, so calls can
  // be chained with ||.
  const std::string& arg = args[i];
  std::optional<std::string> value;
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
  } else if (arg == name || (!shortName.empty() && arg == shortName)) {
    if (i + 1 >= args.size()) usage(std::string(name) + " needs a value");
    value = args[++i];
  } else {
    return false;
  }
  // Checked after both forms, so "--output=" and "--output" followed by an empty argument are
  // refused alike.
  if (value->empty()) usage(std::string(name) + " needs a value");
  if (slot) usage(std::string(name) + " is given twice");
  slot = std::move(value);
  return true;
}

// A world is a JSON object with "projects" (or null: no application); anything else is taken as
// a project document, XML or the application's own.
bool isWorldText(const std::string& text) {
  // A parse error is an expected outcome here: it is how an XML document is told from a world.
  // JSON without "projects" is also taken as a document.
  try {
    const nlohmann::json j = input::parseJson(text);
    return j.is_null() || (j.is_object() && j.contains("projects"));
  } catch (const input::JsonError&) {
    return false;
  }
}

std::shared_ptr<sim::World> loadChartInput(const std::string& path) {
  // The text read here serves only the test; loadWorldFile is handed the path.
  if (isWorldText(readFile(path))) return loadWorldFile(path);
  const std::string absolute = std::filesystem::absolute(path).string();
  try {
    // The nested braces build {"projects":[{"file":"/plans/a.xml"}]}. Each level counts: one pair
    // fewer and the list would turn into an object.
    return sim::World::load(nlohmann::json{{"projects", {{{"file", absolute}}}}});
  } catch (const std::exception& e) {
    // The message starts with the path as the user typed it, not the absolute one.
    throw ScriptError(path + ": " + e.what());
  }
}

bool names(const nlohmann::json& project, const std::string& wanted) {
  const std::string key = upper(wanted);
  return upper(project.value("name", "")) == key || upper(project.value("fullName", "")) == key;
}

std::vector<ChartProject> chosen(const ScheduleSnapshot& snapshot, const Options& options) {
  std::vector<ChartProject> charts;
  std::string known;
  for (const auto& project : snapshot.projects) {
    const bool window = project.data.value("window", true);
    // With --project the name alone decides, so a project without a window can be drawn. Without
    // it the window decides, and a missing "window" counts as true.
    if (options.projectName ? names(project.data, *options.projectName) : window) {
      charts.push_back({project.data, std::nullopt});
    }
    // Projects passed over are listed as well, so the error below can show what names there are.
    known += (known.empty() ? "" : ", ") + project.data.value("name", "");
  }
  if (options.projectName && charts.empty()) {
    throw ScriptError(options.chartInput + " holds no project " + *options.projectName +
                      (known.empty() ? " (it holds none)" : " (it holds " + known + ")"));
  }
  return charts;
}

}  // namespace

Options parseGanttArguments(const std::vector<std::string>& args) {
  Options options;
  options.command = Options::Command::Gantt;
  bool haveInput = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (takeValue(args, i, "--output", "-o", options.ganttFile) ||
        takeValue(args, i, "--project", "", options.projectName)) {
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      Options help;
      help.command = Options::Command::GanttHelp;
      return help;
    }
    // A lone "-" is not taken for an option and ends up as the input name.
    if (arg.size() > 1 && arg[0] == '-') usage("unknown option " + arg + " of gantt");
    if (haveInput)
      usage("gantt draws one input at a time (got " + options.chartInput + " and " + arg + ")");
    options.chartInput = arg;
    haveInput = true;
  }
  // Checked after the loop because the input and -o may come in either order.
  if (!haveInput) usage("gantt needs a world or a project file");
  if (!options.ganttFile) usage("gantt needs -o FILE, the SVG file to write");
  return options;
}

std::string_view ganttUsageText() {
  return R"(usage: marlowick gantt WORLD|PROJECTFILE [--project NAME] -o FILE

Draws the Gantt chart of the projects a world opens (those with a window), or of one project
document (project XML or the simulated application's own format), as a self-contained SVG file.

options:
  -o, --output FILE   the SVG file to write
  --project NAME      only the project of this name or full file name (letter case ignored)
  -h, --help          show this text

exit codes: 0 drawn, 1 a file could not be read or written, 2 a bad command line, world or
document. See docs/cli.md.
)";
}

void runGantt(const Options& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Compares the files themselves, so another spelling of the same path is caught. With ec set,
  // for instance because the output does not exist yet, equivalent returns false and drawing goes
  // on.
  if (fs::equivalent(options.chartInput, *options.ganttFile, ec)) {
    throw UsageError("-o " + *options.ganttFile + " is the input; it would be overwritten");
  }
  std::shared_ptr<sim::World> world = loadChartInput(options.chartInput);
  // The whole chart is built in memory before the output is touched, so a bad input or an unknown
  // project leaves an existing file as it was.
  const std::string svg = ganttSvg(chosen(takeSnapshot(world->state()), options));
  try {
    sim::writeFileAtomically(*options.ganttFile, svg);
  } catch (const AutomationError& e) {
    throw FileError(e.description());
  }
}

}  // namespace marlowick::cli

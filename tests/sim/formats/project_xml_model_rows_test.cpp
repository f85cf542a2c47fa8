// Saving a project as project XML writes its rows straight from the State, one at a time, and
// rows it does not change straight from the document it was opened from. The text must be the one
// the project's PROJECT object gives, and the opened document must come out of every save as it
// went in: the next save still starts from it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "common/automation_error.hpp"
#include "sim/formats/document_file.hpp"
#include "sim/formats/world_json.hpp"
#include "sim/formats/xml_document.hpp"

namespace marlowick::sim {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string modelText(const State& state, const ProjectData& p) {
  json head = projectHead(state, p, true);
  head["name"] = "saved.xml";
  head.erase("fullName");
  std::string text;
  projectXmlText(state, p, head)([&](std::string_view part) { text.append(part); });
  return text;
}

std::string objectText(const State& state, const ProjectData& p) {
  json project = projectToJson(state, p, true);
  project["name"] = "saved.xml";
  project.erase("fullName");
  return formatProjectXml(project, p.source.get());
}

std::string treeText(const xml::Document& document) {
  struct Out : pugi::xml_writer {
    void write(const void* data, size_t size) override {
      text.append(static_cast<const char*>(data), size);
    }
    std::string text;
  } out;
  document.tree.save(out, "\t", pugi::format_raw, pugi::encoding_utf8);
  return out.text;
}

// Changes made to an opened project, one after the other: each save is checked after each.
struct Edit {
  const char* what;
  std::function<void(State&, ProjectData&)> apply;
};

const Edit kEdits[] = {
    {"unchanged", [](State&, ProjectData&) {}},
    {"every third task renamed",
     [](State&, ProjectData& p) {
       for (size_t i = 0; i < p.tasks.size(); i += 3) p.tasks[i]->name += " & more";
     }},
    {"a custom field and a note set",
     [](State&, ProjectData& p) {
       for (size_t i = 1; i < p.tasks.size(); i += 2) {
         p.tasks[i]->fields[188743731] = "edited";
         p.tasks[i]->notes = "checked <again>";
       }
     }},
    {"the first task deleted",
     [](State& state, ProjectData& p) {
       if (!p.tasks.empty()) state.deleteTask(*p.tasks.front());
     }},
    {"a task added",
     [](State& state, ProjectData& p) { state.addTask(p, "added", p.tasks.size()); }},
    {"resources renamed",
     [](State&, ProjectData& p) {
       for (const auto& r : p.resources) r->name += " (new)";
     }},
    {"the summary task renamed", [](State&, ProjectData& p) { p.summary->name = "Renamed"; }},
};

TEST(ProjectXmlModelRows, SavesAsItsProjectObjectAndLeavesTheOpenedDocumentWhole) {
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(std::string(MARLOWICK_FIXTURES) + "/mspdi")) {
    if (entry.path().extension() != ".xml") continue;
    State state;
    std::shared_ptr<ProjectData> p;
    try {
      p = loadDocumentFile(state, entry.path().string(), true);
    } catch (const AutomationError&) {
      continue;  // a fixture of a document the application refuses
    }
    ++files;
    ASSERT_TRUE(p->source);
    const std::string opened = treeText(*p->source);
    for (const Edit& edit : kEdits) {
      SCOPED_TRACE(entry.path().filename().string() + ", " + edit.what);
      edit.apply(state, *p);
      std::string fromObject, fromRows;
      try {
        fromObject = objectText(state, *p);
      } catch (const AutomationError& e) {
        fromObject = "refused: " + e.description();
      }
      try {
        fromRows = modelText(state, *p);
      } catch (const AutomationError& e) {
        fromRows = "refused: " + e.description();
      }
      EXPECT_EQ(fromRows, fromObject);
      EXPECT_EQ(treeText(*p->source), opened);
    }
  }
  EXPECT_GT(files, 10u);
}

// Rows that change only in their texts are written from the opened document with the new texts
// in place; one that also holds what only pugixml prints (a comment) is copied and changed as
// before. Either way the saved row has its new name and keeps everything else it held.
TEST(ProjectXmlModelRows, RowsChangedInTheirTextsKeepWhatTheyHeld) {
  const fs::path dir = fs::temp_directory_path() / ("model_rows_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "texts.xml").string();
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<Project xmlns="http://schemas.microsoft.com/project"><Name>texts.xml</Name><Tasks>
<Task><UID>1</UID><ID>1</ID><Name>Plain</Name><OutlineLevel>1</OutlineLevel><Kept>a</Kept></Task>
<Task><UID>2</UID><ID>2</ID><Name>Noted</Name><!-- keep me --><OutlineLevel>1</OutlineLevel></Task>
</Tasks></Project>)";
  State state;
  std::shared_ptr<ProjectData> p = loadDocumentFile(state, path, true);
  const std::string opened = treeText(*p->source);
  p->tasks[0]->name = "Plain & <new>";
  p->tasks[1]->name = "Noted \"again\"";
  const std::string saved = modelText(state, *p);
  EXPECT_NE(saved.find("<Name>Plain &amp; &lt;new&gt;</Name>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<Kept>a</Kept>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<Name>Noted \"again\"</Name>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<!-- keep me -->"), std::string::npos) << saved;
  EXPECT_EQ(saved, objectText(state, *p));
  EXPECT_EQ(treeText(*p->source), opened);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace marlowick::sim

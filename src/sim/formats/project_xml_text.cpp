// The text of a project XML document as it is written: the tree made text by pugixml, with the
// rows of its collections made text one at a time as they were written (RowStream). The text is
// the one the whole tree would give: every row, and everything around the rows, is indented as
// it would be in the tree.
#include "sim/formats/project_xml_row_text.hpp"
#include "sim/formats/project_xml_writer.hpp"

namespace marlowick::sim::xmlwrite {
namespace {

constexpr unsigned kFormat = pugi::format_default;
constexpr const char* kIndent = "\t";

struct StringWriter : pugi::xml_writer {
  explicit StringWriter(std::string& text) : text(text) {}
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
  std::string& text;
};

// The document's text. A carriage return in a value is written as a reference: as it is, it would
// be read back as a line feed.
struct TextWriter : pugi::xml_writer {
  explicit TextWriter(const std::function<void(std::string_view)>& put) : put(put) {}
  void write(const void* data, size_t size) override {
    std::string_view part(static_cast<const char*>(data), size);
    for (size_t cr; (cr = part.find('\r')) != std::string_view::npos; part.remove_prefix(cr + 1)) {
      put(part.substr(0, cr));
      put("&#13;");
    }
    put(part);
  }
  void write(std::string_view text) { write(text.data(), text.size()); }
  const std::function<void(std::string_view)>& put;
};

// The node as pugixml writes it at that depth: indented, with a line feed after it.
std::string printed(xml_node node, unsigned depth) {
  std::string text;
  StringWriter writer(text);
  node.print(writer, kIndent, kFormat, pugi::encoding_utf8, depth);
  return text;
}

// The start tag of an element with children, indented: what pugixml writes of an element without
// children ("<Tasks />" and a line feed) made a start tag.
std::string startTag(xml_node element, unsigned depth) {
  pugi::xml_document shallow;
  xml_node copy = shallow.append_child(element.name());
  for (pugi::xml_attribute a : element.attributes()) copy.append_copy(a);
  std::string text = printed(copy, depth);
  constexpr std::string_view kEmpty = " />\n";
  if (!std::string_view(text).ends_with(kEmpty)) {
    throw std::logic_error("project XML: unexpected text of an empty element");
  }
  text.resize(text.size() - kEmpty.size());
  return text + ">";
}

const RowsText* rowsOf(const BuiltDocument& built, xml_node list) {
  for (const auto& [node, text] : built.rows) {
    if (node == list) return &text;
  }
  return nullptr;
}

// The root as pugixml writes it, each child on a line of its own (rowsApart holds), the rows
// made text apart in their collections.
void writeRoot(const BuiltDocument& built, xml_node root, TextWriter& out) {
  out.write(startTag(root, 0));
  for (xml_node child = root.first_child(); child; child = child.next_sibling()) {
    out.write("\n");
    if (const RowsText* rows = rowsOf(built, child)) {
      out.write(startTag(child, 1) + "\n");
      for (const std::string& piece : *rows) out.write(piece);
      out.write(std::string(kIndent) + "</" + child.name() + ">");
    } else {
      std::string text = printed(child, 1);
      text.pop_back();  // the line feed, which the next child or the end tag writes
      out.write(text);
    }
  }
  out.write(std::string("\n</") + root.name() + ">\n");
}

}  // namespace

bool rowsApart(xml_node root) {
  if (*root.value()) return false;
  for (xml_node child = root.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return false;
  }
  return true;
}

std::optional<std::string> summaryNameIn(xml_node tasks) {
  for (xml_node task = childNamed(tasks, "Task"); task; task = task.next_sibling()) {
    if (parseInteger(textIn(childNamed(task, "UID"))) != 0) continue;
    if (xml_node name = childNamed(task, "Name")) return std::string(textIn(name));
  }
  return std::nullopt;
}

void RowStream::begin(xml_node into, bool tasks) {
  apart_ = !into;
  tasks_ = tasks;
  text_.clear();
  pieces_.clear();
  list_ = apart_ ? scratch_.append_child("Rows") : into;
}

xml_node RowStream::parent() {
  if (apart_) flush();
  return list_;
}

// A row made text at its depth in the document by pugixml, which prints a row as it is a little
// faster than appendRowText.
void appendRow(xml_node row, std::string& text) {
  StringWriter writer(text);
  row.print(writer, kIndent, kFormat, pugi::encoding_utf8, 2);
}

bool RowStream::keep(xml_node row, const TextPatches* patches) {
  if (patches && !patches->empty()) {
    if (!appendRowText(row, 2, text_, patches)) return false;
  } else {
    appendRow(row, text_);
  }
  done(row, patches);
  cut();
  return true;
}

// The text of the element as the row is written.
std::string_view writtenText(xml_node element, const TextPatches* patches) {
  if (patches) {
    for (const auto& [node, text] : *patches) {
      if (node == element) return text;
    }
  }
  return textIn(element);
}

void RowStream::done(xml_node row, const TextPatches* patches) {
  if (tasks_ && !summaryName_ && parseInteger(writtenText(childNamed(row, "UID"), patches)) == 0) {
    if (xml_node name = childNamed(row, "Name")) {
      summaryName_ = std::string(writtenText(name, patches));
    }
  }
}

// The rows made so far made text, and let go.
void RowStream::flush() {
  if (!list_.first_child()) return;
  for (xml_node row = list_.first_child(); row; row = row.next_sibling()) {
    done(row);
    appendRow(row, text_);
    cut();
  }
  // The rows' memory is kept for the next ones.
  list_.remove_children();
}

void RowStream::cut() {
  constexpr size_t kPiece = size_t{1} << 20;
  if (text_.size() < kPiece) return;
  pieces_.push_back(std::move(text_));
  text_ = std::string();
  text_.reserve(kPiece + kPiece / 4);
}

RowsText RowStream::finish() {
  if (apart_) {
    flush();
    scratch_.reset();
  } else if (tasks_) {
    summaryName_ = summaryNameIn(list_);
  }
  list_ = xml_node();
  if (!text_.empty()) pieces_.push_back(std::move(text_));
  text_ = std::string();
  return std::move(pieces_);
}

void textOf(const BuiltDocument& built, const std::function<void(std::string_view)>& put) {
  TextWriter writer(put);
  if (built.rows.empty()) {
    built.tree.save(writer, kIndent, kFormat, pugi::encoding_utf8);
    return;
  }
  const xml_node root = built.tree.document_element();
  for (xml_node node = built.tree.first_child(); node; node = node.next_sibling()) {
    if (node == root) {
      writeRoot(built, root, writer);
    } else {
      node.print(writer, kIndent, kFormat, pugi::encoding_utf8, 0);
    }
  }
}

}  // namespace marlowick::sim::xmlwrite

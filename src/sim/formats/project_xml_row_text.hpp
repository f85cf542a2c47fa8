#pragma once
// A row of a project XML document made text as pugixml prints it (a tab per level, the default
// format), without a writer object or a copy of the row: elements, their attributes and their
// text, escaped as pugixml escapes them. It writes the rows of the opened document that change
// only in texts, with the new texts in place, so that they need not be copied to be changed. A
// row holding anything else (a comment, CDATA, a processing instruction) is left to pugixml.
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace marlowick::sim::xmlwrite {

// Elements whose whole content is written as a text instead of what they hold.
using TextPatches = std::vector<std::pair<pugi::xml_node, std::string>>;

// Appends the node at that depth, with a line feed after it, and gives true; gives false, having
// appended nothing, when the node holds what only pugixml prints.
bool appendRowText(pugi::xml_node node, unsigned depth, std::string& out,
                   const TextPatches* patches = nullptr);

}  // namespace marlowick::sim::xmlwrite

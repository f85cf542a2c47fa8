#pragma once
// Project XML files as people write them: task and resource names with entity references
// ("Pumps &amp; valves"), notes with character references (accented names, dashes) and on every
// 50th task a long note of several paragraphs, six custom fields with their titles in the
// project's ExtendedAttributes (four on every task) and one on every resource, three base
// calendars with their week days and exceptions, a link to the task before in an outline of two
// levels, 500 resources and one assignment per task.
//
// The same generator, without references, writes the file a reader could take without decoding
// anything: the pair shows what the references cost.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace marlowick::bench {

inline constexpr int kWrittenResources = 500;

namespace written {

// Reference-bearing texts, and the same texts without them.
struct Words {
  const char* withReferences;
  const char* plain;
};

inline constexpr Words kTaskNames[] = {
    {"Pumps &amp; valves", "Pumps and valves"},
    {"Kl&#228;ranlage &lt;Nord&gt;", "Klaranlage Nord"},
    {"Fa&#231;ade &amp; roof", "Facade and roof"},
    {"Test &quot;dry run&quot;", "Test dry run"},
    {"Wiring &#x2013; floor 2", "Wiring - floor 2"},
    {"Z&#243;&#322;ty &amp; szary", "Zolty and szary"},
};

inline constexpr Words kResourceNames[] = {
    {"Smith &amp; Sons", "Smith and Sons"},
    {"M&#252;ller GmbH", "Muller GmbH"},
    {"&#201;quipe &lt;B&gt;", "Equipe B"},
    {"Crane &#x2116; ", "Crane No "},
};

inline constexpr Words kNotes[] = {
    {"Checked by J&#252;rgen &amp; the site team.", "Checked by Jurgen and the site team."},
    {"Wait for the permit &#x2013; see &quot;Permits&quot;.", "Wait for the permit - see Permits."},
};

// A paragraph of a long note; a long note has eight of them, on lines of their own.
inline constexpr Words kParagraph = {
    "The contractor confirmed the delivery window &#x2013; Monday to Wednesday &amp; only "
    "before noon. Access through gate &lt;C&gt;; the crane needs the &quot;heavy&quot; permit, "
    "signed by Fran&#231;ois. Measurements differ by 2&#160;cm from the drawings &amp; must be "
    "checked on site before the concrete is poured.",
    "The contractor confirmed the delivery window - Monday to Wednesday and only before noon. "
    "Access through gate C; the crane needs the heavy permit, signed by Francois. Measurements "
    "differ by 2 cm from the drawings and must be checked on site before the concrete is "
    "poured."};

inline const char* pick(const Words& words, bool references) {
  return references ? words.withReferences : words.plain;
}

// One element on a line of its own. The file has no indentation: at 200,000 tasks it must stay
// within the largest document the application opens (256 MiB).
inline void leaf(std::string& out, const char* name, std::string_view value) {
  out += '<';
  out += name;
  out += '>';
  out += value;
  out += "</";
  out += name;
  out += ">\n";
}

inline std::string day(int64_t i, const char* time) {
  char text[32];
  std::snprintf(text, sizeof text, "2025-%02d-%02dT%s", static_cast<int>(i / 28 % 12 + 1),
                static_cast<int>(i % 28 + 1), time);
  return text;
}

// Task custom fields with their titles: Text1, Text2, Text3, Text30, Number1, Flag1; each task
// has four of them.
inline constexpr const char* kTaskFieldIds[] = {"188743731", "188743734", "188743737",
                                                "188744016", "188743767", "188743752"};
inline constexpr const char* kTaskFieldNames[] = {"Text1",  "Text2",   "Text3",
                                                  "Text30", "Number1", "Flag1"};
inline constexpr const char* kTaskFieldTitles[] = {"Area",    "Trade",  "Contract",
                                                   "RevName", "Weight", "Checked"};

inline void customField(std::string& out, const char* id, const std::string& value) {
  out += "<ExtendedAttribute>\n";
  leaf(out, "FieldID", id);
  leaf(out, "Value", value);
  out += "</ExtendedAttribute>\n";
}

inline void task(std::string& out, int64_t i, bool references) {
  const std::string n = std::to_string(i);
  out += "<Task>\n";
  leaf(out, "UID", n);
  leaf(out, "ID", n);
  leaf(out, "Name", std::string(pick(kTaskNames[i % std::size(kTaskNames)], references)) + " " + n);
  leaf(out, "Type", "0");
  leaf(out, "WBS", n);
  leaf(out, "OutlineNumber", n);
  leaf(out, "OutlineLevel", i % 10 == 1 ? "1" : "2");
  leaf(out, "Priority", "500");
  leaf(out, "Start", day(i, "08:00:00"));
  leaf(out, "Finish", day(i, "17:00:00"));
  leaf(out, "Duration", "PT8H0M0S");
  leaf(out, "Work", "PT8H0M0S");
  leaf(out, "PercentComplete", "0");
  leaf(out, "CalendarUID", i % 7 == 0 ? "2" : "-1");
  if (i % 50 == 0) {
    std::string note;
    for (int p = 0; p < 8; ++p) {
      if (p) note += '\n';
      note += pick(kParagraph, references);
    }
    leaf(out, "Notes", note);
  } else {
    leaf(out, "Notes", pick(kNotes[i % std::size(kNotes)], references));
  }
  int64_t before = i % 10 == 2 ? i - 2 : i - 1;  // not the task's own summary task
  if (before > 0) {
    out += "<PredecessorLink>\n";
    leaf(out, "PredecessorUID", std::to_string(before));
    leaf(out, "Type", "1");
    leaf(out, "CrossProject", "0");
    leaf(out, "LinkLag", "0");
    leaf(out, "LagFormat", "7");
    out += "</PredecessorLink>\n";
  }
  // Area and the revision name always; two of the other four by turns.
  const std::string values[] = {references ? "North &amp; East" : "North and East",
                                i % 2 ? "Electrical" : "Mechanical",
                                "C-" + std::to_string(i % 40),
                                "T-" + n,
                                std::to_string(i % 100),
                                i % 3 ? "0" : "1"};
  for (size_t f : {size_t{0}, size_t{3}, size_t(1 + i % 2), size_t(4 + i % 2)}) {
    customField(out, kTaskFieldIds[f], values[f]);
  }
  out += "</Task>\n";
}

inline void resource(std::string& out, int i, bool references) {
  out += "<Resource>\n";
  leaf(out, "UID", std::to_string(i));
  leaf(out, "ID", std::to_string(i));
  leaf(out, "Name",
       std::string(pick(kResourceNames[i % std::size(kResourceNames)], references)) +
           std::to_string(i));
  leaf(out, "Type", "1");
  leaf(out, "IsNull", "0");
  leaf(out, "Initials", "R" + std::to_string(i));
  leaf(out, "MaxUnits", "1.00");
  leaf(out, "StandardRate", "50");
  leaf(out, "StandardRateFormat", "2");
  leaf(out, "CalendarUID", i % 5 == 0 ? "3" : "1");
  leaf(out, "Notes", pick(kNotes[i % std::size(kNotes)], references));
  out += "<ExtendedAttribute>\n";
  leaf(out, "FieldID", "205520904");  // Text1
  leaf(out, "Value", "R-" + std::to_string(i));
  out += "</ExtendedAttribute>\n";
  out += "</Resource>\n";
}

inline void assignment(std::string& out, int64_t i) {
  out += "<Assignment>\n";
  leaf(out, "UID", std::to_string(i));
  leaf(out, "TaskUID", std::to_string(i));
  leaf(out, "ResourceUID", std::to_string(i % kWrittenResources + 1));
  leaf(out, "Start", day(i, "08:00:00"));
  leaf(out, "Finish", day(i, "17:00:00"));
  leaf(out, "Units", "1");
  leaf(out, "Work", "PT8H0M0S");
  out += "</Assignment>\n";
}

// A base calendar: working days from..to (1 Sunday .. 7 Saturday) with two shifts, one
// exception a year for the holidays.
inline void calendar(std::string& out, int uid, const char* name, int from, int to,
                     const char* shifts[2][2]) {
  out += "<Calendar>\n";
  leaf(out, "UID", std::to_string(uid));
  leaf(out, "Name", name);
  leaf(out, "IsBaseCalendar", "1");
  leaf(out, "BaseCalendarUID", "-1");
  out += "<WeekDays>\n";
  for (int d = 1; d <= 7; ++d) {
    out += "<WeekDay>\n";
    leaf(out, "DayType", std::to_string(d));
    bool working = d >= from && d <= to;
    leaf(out, "DayWorking", working ? "1" : "0");
    if (working) {
      out += "<WorkingTimes>\n";
      for (int s = 0; s < 2; ++s) {
        out += "<WorkingTime>\n";
        leaf(out, "FromTime", shifts[s][0]);
        leaf(out, "ToTime", shifts[s][1]);
        out += "</WorkingTime>\n";
      }
      out += "</WorkingTimes>\n";
    }
    out += "</WeekDay>\n";
  }
  out += "</WeekDays>\n<Exceptions>\n<Exception>\n";
  leaf(out, "EnteredByOccurrences", "0");
  out += "<TimePeriod>\n";
  leaf(out, "FromDate", "2025-12-24T00:00:00");
  leaf(out, "ToDate", "2025-12-26T23:59:00");
  out += "</TimePeriod>\n";
  leaf(out, "Name", "Holidays");
  leaf(out, "Type", "1");
  leaf(out, "DayWorking", "0");
  out += "</Exception>\n</Exceptions>\n</Calendar>\n";
}

inline void header(std::string& out, bool references) {
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
      "<SaveVersion>14</SaveVersion>\n<Name>Written.xml</Name>\n";
  leaf(out, "Title", references ? "Plant &amp; site" : "Plant and site");
  out +=
      "<StartDate>2025-01-01T08:00:00</StartDate>\n"
      "<FinishDate>2025-12-28T17:00:00</FinishDate>\n"
      "<CalendarUID>1</CalendarUID>\n<CurrencyCode>EUR</CurrencyCode>\n"
      "<ExtendedAttributes>\n";
  for (size_t f = 0; f < std::size(kTaskFieldIds); ++f) {
    out += "<ExtendedAttribute>\n";
    leaf(out, "FieldID", kTaskFieldIds[f]);
    leaf(out, "FieldName", kTaskFieldNames[f]);
    leaf(out, "Alias", kTaskFieldTitles[f]);
    out += "</ExtendedAttribute>\n";
  }
  out += "</ExtendedAttributes>\n<Calendars>\n";
  const char* day[2][2] = {{"08:00:00", "12:00:00"}, {"13:00:00", "17:00:00"}};
  const char* night[2][2] = {{"20:00:00", "00:00:00"}, {"01:00:00", "05:00:00"}};
  const char* early[2][2] = {{"06:00:00", "10:00:00"}, {"10:30:00", "14:30:00"}};
  calendar(out, 1, "Standard", 2, 6, day);
  calendar(out, 2, "Night shift", 2, 6, night);
  calendar(out, 3, "Six days", 2, 7, early);
  out += "</Calendars>\n<Tasks>\n";
  out += "<Task>\n<UID>0</UID>\n<ID>0</ID>\n";
  leaf(out, "Name", references ? "Plant &amp; site" : "Plant and site");
  out += "<OutlineLevel>0</OutlineLevel>\n</Task>\n";
}

}  // namespace written

// The file of n tasks; references: names, notes and custom field values carry entity and
// character references (else the same texts without them).
inline std::string writtenSchedule(int64_t tasks, bool references = true) {
  std::string out;
  out.reserve(static_cast<size_t>(tasks) * 2600);
  written::header(out, references);
  for (int64_t i = 1; i <= tasks; ++i) written::task(out, i, references);
  out += "</Tasks>\n<Resources>\n";
  for (int i = 1; i <= kWrittenResources; ++i) written::resource(out, i, references);
  out += "</Resources>\n<Assignments>\n";
  for (int64_t i = 1; i <= tasks; ++i) written::assignment(out, i);
  out += "</Assignments>\n</Project>\n";
  return out;
}

}  // namespace marlowick::bench

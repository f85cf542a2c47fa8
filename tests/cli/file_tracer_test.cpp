// FileTracer: one "OPERATION<TAB>TEXT" line per call, escaped, into a shared sink.
#include "cli/file_tracer.hpp"

#include "common/automation_error.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace marlowick::cli {
namespace {

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// Text is what a caller passes, and written is what has to stand in the trace line.
struct EscapeCase {
  const char* name;
  const char* text;
  const char* written;
};

class EscapeTraceTextTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTraceTextTest, EscapesTabLineBreaksAndBackslash) {
  EXPECT_EQ(escapeTraceText(GetParam().text), GetParam().written);
}

// A backslash has to be doubled so that the written form stays unambiguous: a real tab becomes a
// backslash and "t", while a backslash followed by "t" in the text becomes two backslashes and
// "t". Control characters other than tab and line breaks, and letters outside ASCII, pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTraceTextTest,
    ::testing::Values(
        EscapeCase{"Empty", "", ""},
        EscapeCase{"Backslashes", "Closing File: C:\\p\\a.mpp", "Closing File: C:\\\\p\\\\a.mpp"},
        EscapeCase{"TabAndLineBreaks", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
        EscapeCase{"EscapeLookingText", "\\t is not a tab", "\\\\t is not a tab"},
        EscapeCase{"OtherTextAsItIs", "Zażółć \"quoted\" \x01", "Zażółć \"quoted\" \x01"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// The line break inside "two\nlines" is escaped, so one call stays one line. StopTrace has no text
// but keeps its tab, so a reader can split each line at the first tab.
TEST(FileTracerTest, WritesOneLinePerCallWithTheTabAlwaysPresent) {
  std::ostringstream out;
  auto sink = std::make_shared<TraceSink>(out);
  FileTracer tracer(sink);
  tracer.StartTrace("Marlowick");
  tracer.WriteIn("Integration.CADintegr2_Open");
  tracer.BeginTiming("Open");
  tracer.WriteInfo("two\nlines");
  tracer.WriteError("ErrMsg: ");
  tracer.WriteWarning("w");
  tracer.WriteFatal("f");
  tracer.WriteDebug("d");
  tracer.EndTiming("Open");
  tracer.WriteOut("Integration.CADintegr2_Open");
  tracer.StopTrace();
  EXPECT_EQ(out.str(),
            "StartTrace\tMarlowick\n"
            "WriteIn\tIntegration.CADintegr2_Open\n"
            "BeginTiming\tOpen\n"
            "WriteInfo\ttwo\\nlines\n"
            "WriteError\tErrMsg: \n"
            "WriteWarning\tw\n"
            "WriteFatal\tf\n"
            "WriteDebug\td\n"
            "EndTiming\tOpen\n"
            "WriteOut\tIntegration.CADintegr2_Open\n"
            "StopTrace\t\n");
}

// The tracers keep no lines back for themselves: the calls alternate and the sink must show the
// same alternation.
TEST(FileTracerTest, TracersSharingASinkWriteInCallOrder) {
  std::ostringstream out;
  auto sink = std::make_shared<TraceSink>(out);
  FileTracer first(sink), second(sink);
  first.StartTrace("Marlowick");
  second.StartTrace("Marlowick");
  first.WriteInfo("1");
  second.WriteInfo("2");
  first.WriteInfo("3");
  EXPECT_EQ(out.str(),
            "StartTrace\tMarlowick\nStartTrace\tMarlowick\nWriteInfo\t1\n"
            "WriteInfo\t2\nWriteInfo\t3\n");
}

TEST(FileTracerTest, FileSinkTruncatesAndHasEveryLineOnDiskAtOnce) {
  auto path = std::filesystem::path(::testing::TempDir()) / "marlowick_file_tracer.trace";
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // the sink opens the file.
  std::ofstream(path) << "old content\n";
  auto sink = TraceSink::openFile(path.string());
  FileTracer tracer(sink);
  tracer.WriteIn("MSProjConnect");
  // The file is read while the sink is still open, so the line can be there only if it was flushed
  // after the call.
  std::ifstream in(path, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  EXPECT_EQ(read.str(), "WriteIn\tMSProjConnect\n") << "flushed per line";
  sink.reset();
  std::filesystem::remove(path);
}

TEST(FileTracerTest, UnopenableFileRaises75) {
  // The folder is missing, and opening a file for writing does not create folders, so the open
  // fails.
  auto path = std::filesystem::path(::testing::TempDir()) / "marlowick_no_such_dir" / "t.trace";
  try {
    TraceSink::openFile(path.string());
    FAIL();
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.number(), 75);
  }
}

TEST(FileTracerTest, FailedWriteRaises75AndTheSinkStaysUsable) {
  std::ostringstream good;
  std::ostream out(nullptr);  // no buffer: every write fails
  auto sink = std::make_shared<TraceSink>(out);
  FileTracer tracer(sink);
  try {
    tracer.WriteIn("x");
    FAIL();
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.number(), 75);
  }
  // Setting a new buffer also clears the stream's error state, so the next write can succeed. Only
  // "y" arrives: the failed line is neither kept nor written again.
  out.rdbuf(good.rdbuf());
  tracer.WriteIn("y");
  EXPECT_EQ(good.str(), "WriteIn\ty\n");
}

}  // namespace
}  // namespace marlowick::cli

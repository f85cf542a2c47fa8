// The equivalence test: runs a script of the command-line host twice in one process, once as
// `marlowick run SCRIPT --trace FILE` runs it (in-process, the reference) and once through
// marlowick_sim.dll as a COM host calls it (CoCreateInstance("Marlowick.Integration"), then
// IDispatch by member name), and requires the same JSON Lines and the same trace lines. A failed
// call is compared by its number and argument: its message and detail are the command-line
// host's own wording, which an HRESULT does not carry; so is the detail of an error.
//
//   script_host SCRIPT OUT_DIR      (MARLOWICK_SIM_SCRIPT and MARLOWICK_TRACE_FILE set by the
//                                    harness: the script, and OUT_DIR\com-trace.txt)
//   script_host --sweep WORLD OUT   writes a script calling every operation of the dispatch table
#include "com/windows_api.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/host.hpp"
#include "cli/script.hpp"
#include "com/failures.hpp"
#include "com/variants.hpp"
#include "com/wide_text.hpp"
#include "copied_value.hpp"
#include "input/value_codec.hpp"
#include "integration/dispatch.hpp"

namespace {

using marlowick::Variant;
using marlowick::input::OrderedJson;
namespace cli = marlowick::cli;
namespace com = marlowick::com;

// The error state inside the DLL, read as the command-line host reads its own.
OrderedJson errorState() {
  using Probe = void(__cdecl*)(int32_t*, BSTR*);
  static auto probe = reinterpret_cast<Probe>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"marlowick_sim.dll"), "MarlowickTestErrorState")));
  int32_t number = 0;
  BSTR description = nullptr;
  if (probe) probe(&number, &description);
  OrderedJson e = OrderedJson::object();
  e["number"] = number;
  e["message"] = com::toUtf8(description);
  SysFreeString(description);
  return e;
}

OrderedJson failed(int32_t number, int32_t argument = 0) {
  OrderedJson f = OrderedJson::object();
  f["number"] = number;
  if (argument != 0) f["argument"] = argument;
  return f;
}

// The failure of an Invoke as the command-line host reports it.
OrderedJson failureOf(HRESULT hr, const EXCEPINFO& exception, UINT count, UINT argumentError) {
  const auto position = static_cast<int32_t>(count - argumentError);
  switch (hr) {
    case DISP_E_EXCEPTION:
      return failed(com::errorNumberOf(exception.scode));
    case DISP_E_TYPEMISMATCH:
      return failed(13, position);
    case DISP_E_OVERFLOW:
      return failed(6, position);
    case DISP_E_BADPARAMCOUNT:
      return failed(450);
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME:
      return failed(438);
    default:
      return failed(com::errorNumberOf(hr));
  }
}

class ComRun {
 public:
  void start() {
    if (auto f = create(1)) {
      OrderedJson line = OrderedJson::object();
      line["create"] = 1;
      line["failed"] = *f;
      lines.push_back(line);
    }
  }

  void run(const cli::Call& call) {
    ++count_;
    OrderedJson line = OrderedJson::object();
    line["call"] = count_;
    line["op"] = std::string(call.opName());
    Variant result;
    std::optional<OrderedJson> failure;
    switch (call.kind) {
      case cli::Call::Kind::Create: {
        const int number = next_++;
        failure = create(number);
        if (!failure) result = Variant(static_cast<int32_t>(number));
        break;
      }
      case cli::Call::Kind::Release:
        failure = release(call.object);
        break;
      case cli::Call::Kind::Operation:
        failure = invoke(call, result);
        break;
    }
    if (failure)
      line["failed"] = *failure;
    else
      line["result"] = marlowick::input::encodeValue(result);
    line["error"] = errorState();
    lines.push_back(line);
  }

  void finish() {
    while (!objects_.empty()) release(objects_.begin()->first);
  }

  std::vector<OrderedJson> lines;

 private:
  std::optional<OrderedJson> create(int number) {
    CLSID clsid;
    IDispatch* object = nullptr;
    HRESULT hr = CLSIDFromProgID(L"Marlowick.Integration", &clsid);
    if (SUCCEEDED(hr)) {
      hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                            reinterpret_cast<void**>(&object));
    }
    if (FAILED(hr)) return failed(com::errorNumberOf(hr));
    objects_[number] = object;
    return std::nullopt;
  }

  std::optional<OrderedJson> release(int number) {
    auto it = objects_.find(number);
    if (it == objects_.end()) return failed(91);
    it->second->Release();
    objects_.erase(it);
    return std::nullopt;
  }

  std::optional<OrderedJson> invoke(const cli::Call& call, Variant& result) {
    auto it = objects_.find(call.object);
    if (it == objects_.end()) return failed(91);
    IDispatch* object = it->second;
    const std::wstring name = com::toUtf16(call.member->name);
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
      return failed(438);
    }
    std::vector<VARIANT> args(call.args.size());
    for (size_t i = 0; i < call.args.size(); ++i) {
      com::toVariant(call.args[call.args.size() - 1 - i], &args[i]);  // last first
    }
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    VARIANT out;
    VariantInit(&out);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr =
        object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                       &params, &out, &exception, &argumentError);
    for (VARIANT& a : args) VariantClear(&a);
    std::optional<OrderedJson> failure;
    if (FAILED(hr))
      failure = failureOf(hr, exception, params.cArgs, argumentError);
    else
      result = com::test::copiedValue(com::fromVariant(out));
    VariantClear(&out);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return failure;
  }

  std::map<int, IDispatch*> objects_;
  int next_ = 2;
  int count_ = 0;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A reference line with its failure reduced to what an HRESULT carries, and its error to the
// error state a COM host reads (the detail of a refusal is the command-line host's alone).
std::string normalised(const std::string& line) {
  OrderedJson j = OrderedJson::parse(line);
  if (j.contains("failed")) {
    OrderedJson f = j["failed"];
    j["failed"] = failed(f["number"].get<int32_t>(), f.value("argument", 0));
  }
  if (j.contains("error") && j["error"].is_object()) j["error"].erase("detail");
  return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

int compare(const char* what, const std::vector<std::string>& expected,
            const std::vector<std::string>& actual) {
  int faults = 0;
  for (size_t i = 0; i < expected.size() || i < actual.size(); ++i) {
    const std::string e = i < expected.size() ? expected[i] : "(none)";
    const std::string a = i < actual.size() ? actual[i] : "(none)";
    if (e == a) continue;
    if (++faults <= 5) {
      std::printf("%s line %zu differs\n  marlowick run: %s\n  through COM:   %s\n", what, i + 1,
                  e.c_str(), a.c_str());
    }
  }
  return faults;
}

// The script as marlowick run read it; runHost has already reported any fault in it.
cli::Script parseScript(const std::string& script) {
  return cli::parseScript(cli::readFile(script), std::filesystem::path(script).parent_path());
}

int sweep(const std::string& world, const std::string& out) {
  OrderedJson calls = OrderedJson::array();
  for (const marlowick::Member& member : marlowick::members()) {
    if (!member.op) continue;  // the lifecycle steps end the trace; the scripts call them
    OrderedJson call = OrderedJson::array({std::string(member.name)});
    for (marlowick::ParamType type : member.params) {
      switch (type) {
        case marlowick::ParamType::String:
          call.push_back("ROOT");
          break;
        case marlowick::ParamType::Int32:
          call.push_back(OrderedJson{{"Long", 0}});
          break;
        case marlowick::ParamType::Bool:
          call.push_back(false);
          break;
        case marlowick::ParamType::Double:
          call.push_back(OrderedJson{{"Double", 0.0}});
          break;
        case marlowick::ParamType::Variant:
          call.push_back(nullptr);
          break;
      }
    }
    calls.push_back(call);
  }
  OrderedJson script = OrderedJson::object();
  script["application"] = world;
  script["calls"] = calls;
  std::ofstream(out, std::ios::binary) << script.dump(1) << '\n';
  std::printf("sweep: %zu operations\n", calls.size());
  return 0;
}

void workIn(const std::string& outDir, const char* name) {
  const std::filesystem::path dir = std::filesystem::path(outDir) / name;
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
}

// The files directly in dir.
std::set<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
  std::set<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.is_regular_file(ec)) files.insert(entry.path());
  }
  return files;
}

int equivalence(const std::string& script, const std::string& outDir) {
  const std::string referenceTrace = outDir + "\\reference-trace.txt";
  const std::string comTrace = outDir + "\\com-trace.txt";

  // Each run in a directory of its own, and from the same files. A relative name in a script is
  // taken from the script's folder, so what one run writes there by such a name (the sweep's
  // save-as "ROOT") is taken away before the other run.
  const std::filesystem::path scriptDir =
      std::filesystem::absolute(std::filesystem::path(script).parent_path());
  const std::set<std::filesystem::path> before = filesIn(scriptDir);
  workIn(outDir, "reference");
  std::istringstream in;
  std::ostringstream out, err;
  if (cli::runHost({"run", script, "--trace", referenceTrace}, in, out, err) != 0) {
    std::printf("%s: marlowick run did not run it: %s", script.c_str(), err.str().c_str());
    return 1;
  }
  std::vector<std::string> expected;
  for (const std::string& line : linesOf(out.str())) expected.push_back(normalised(line));

  for (const std::filesystem::path& file : filesIn(scriptDir)) {
    std::error_code ec;
    if (!before.count(file)) std::filesystem::remove(file, ec);
  }
  workIn(outDir, "com");
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::vector<std::string> actual;
  {
    const cli::Script parsed = parseScript(script);
    ComRun run;
    run.start();
    for (const cli::Call& call : parsed.calls) run.run(call);
    run.finish();
    for (const OrderedJson& line : run.lines) {
      actual.push_back(line.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
    }
  }
  CoUninitialize();

  int faults = compare("output", expected, actual);
  faults += compare("trace", linesOf(fileText(referenceTrace)), linesOf(fileText(comTrace)));
  std::printf("%s: %zu calls, %zu trace lines, %d difference(s)\n", script.c_str(), expected.size(),
              linesOf(fileText(referenceTrace)).size(), faults);
  return faults == 0 ? 0 : 1;
}

}  // namespace

// Every failure, the harness's own included, is a line of output and exit code 1: an exception
// that left main would end the run with no word of the script it was on.
int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "--sweep") return sweep(argv[2], argv[3]);
    if (argc != 3) {
      std::printf("usage: script_host SCRIPT OUT_DIR | --sweep WORLD OUT\n");
      return 2;
    }
    return equivalence(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::printf("script_host: %s\n", e.what());
    return 1;
  }
}

#pragma once
// The one table of the host operations. Each operation is named once, here: its CADintegr2 name,
// its dispatch id on CADintegr2 (the enumerator's value) and on _Integration, and its call frame
// (timing label, whether it attaches, whether it clears the error state, its initial result).
// The bodies (runOperation), the dispatch rows (dispatch.cpp) and the documentation refer to an
// operation by its Op key, so a misspelt operation does not build.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marlowick {

// In CADintegr2 order; the value is the CADintegr2 dispatch id.
enum class Op : int32_t {
  SetAttribute = 1,
  GetAttribute,
  DeleteAttribute,
  GetReferences,
  GetFileName,
  SetFileName,
  GetReadOnly,
  SetReadOnly,
  Open,
  Save,
  SaveAs,
  Close,
  SavePlotFile,
  SaveImage,
  AssemblyComponent,
  GetErrorMessage,
  GetCurrentID,
  GetErrorNumber,
  Backup,
  CloseWindow,
  GetGeneric,
  Execute,
  GetFileExtension,
  GetValue,
  SetValue,
  IsFileLoaded,
  Replace,
};

inline constexpr size_t kOperationCount = 27;

// What the result variable holds before the body runs.
enum class InitialResult {
  None,               // the operation has no result
  EmptyString,        // ""
  False,              // False
  Nothing,            // a variant holding no object
  Empty,              // an Empty variant
  StoredNumber,       // gErrNumber
  StoredDescription,  // gErrDescription
};

// The call frame of an operation. Whether a body tests HasError after a routine is the body's
// own business (OperationCall::failed), not the frame's.
struct OperationFrame {
  // The BeginTiming/EndTiming label: none, the operation's name, or a label of its own.
  enum class Timing { None, Name, Label } timingKind;
  std::string_view timingLabel;  // for Timing::Label
  bool attaches;                 // MSProjConnect before the body
  bool clearsError;              // ClearError at entry (not for the two that read the error state)
  InitialResult initial;
};

struct OperationInfo {
  Op op;
  std::string_view name;  // "GetFileName"
  int32_t defaultDispId;  // on _Integration
  // Execute, IsFileLoaded and GetFileExtension run no frame at all: no trace, no error state.
  std::optional<OperationFrame> frame;

  constexpr int32_t interfaceDispId() const { return static_cast<int32_t>(op); }
  // The timing label of a framed operation; empty for none.
  constexpr std::string_view timing() const {
    if (!frame || frame->timingKind == OperationFrame::Timing::None) return {};
    return frame->timingKind == OperationFrame::Timing::Name ? name : frame->timingLabel;
  }
  // "Integration.CADintegr2_" + name: the label of the trace lines and the member's name on
  // _Integration without "Integration.".
  std::string label() const;
};

// An operation's member on _Integration is its name with this prefix ("CADintegr2_GetFileName").
inline constexpr std::string_view kMemberPrefix = "CADintegr2_";
// The name without kMemberPrefix (letter case ignored), or name itself when it has none (or is
// nothing but the prefix).
std::string_view withoutMemberPrefix(std::string_view name);

// _Integration numbers its members from here in its own order (alphabetical by groups).
inline constexpr int32_t kDefaultDispBase = 0x60030000;
inline constexpr int32_t kClassInitializeDispId = kDefaultDispBase + 0x15;
inline constexpr int32_t kClassTerminateDispId = kDefaultDispBase + 0x1C;

namespace detail {
using enum InitialResult;
constexpr int32_t d(int32_t position) { return kDefaultDispBase + position; }
using Timing = OperationFrame::Timing;
constexpr OperationFrame framed(std::string_view timing, bool attaches, InitialResult initial) {
  return OperationFrame{timing.empty() ? Timing::None : Timing::Label, timing, attaches, true,
                        initial};
}
// Timed under the operation's own name.
constexpr OperationFrame timedByName(bool attaches, InitialResult initial) {
  return OperationFrame{Timing::Name, {}, attaches, true, initial};
}

// Each row writes the operation's name once: as its key and, spelt out, as its name.
#define MARLOWICK_OP(name) Op::name, #name
inline constexpr std::array<OperationInfo, kOperationCount> kOperations{{
    {MARLOWICK_OP(SetAttribute), d(18), framed("Set Attribute", true, None)},
    {MARLOWICK_OP(GetAttribute), d(5), framed("Get Attribute", true, EmptyString)},
    {MARLOWICK_OP(DeleteAttribute), d(4), framed("Delete Attribute", true, None)},
    {MARLOWICK_OP(GetReferences), d(12), timedByName(true, Nothing)},
    {MARLOWICK_OP(GetFileName), d(9), timedByName(true, EmptyString)},
    {MARLOWICK_OP(SetFileName), d(19), framed("", false, None)},
    {MARLOWICK_OP(GetReadOnly), d(11), framed("", false, False)},
    {MARLOWICK_OP(SetReadOnly), d(20), timedByName(true, None)},
    {MARLOWICK_OP(Open), d(13), timedByName(true, None)},
    {MARLOWICK_OP(Save), d(14), timedByName(true, None)},
    {MARLOWICK_OP(SaveAs), d(15), timedByName(true, None)},
    {MARLOWICK_OP(Close), d(2), timedByName(true, None)},
    {MARLOWICK_OP(SavePlotFile), d(17), framed("Save PlotFile", true, None)},
    {MARLOWICK_OP(SaveImage), d(16), framed("Save Image", true, None)},
    {MARLOWICK_OP(AssemblyComponent), d(0), timedByName(true, None)},
    {MARLOWICK_OP(GetErrorMessage), d(7),
     OperationFrame{Timing::None, {}, false, false, StoredDescription}},
    {MARLOWICK_OP(GetCurrentID), d(6), framed("Get Current ID", true, EmptyString)},
    {MARLOWICK_OP(GetErrorNumber), d(8),
     OperationFrame{Timing::None, {}, false, false, StoredNumber}},
    {MARLOWICK_OP(Backup), d(1), framed("", false, None)},
    {MARLOWICK_OP(CloseWindow), d(3), framed("", false, None)},
    {MARLOWICK_OP(GetGeneric), d(10), timedByName(true, EmptyString)},
    {MARLOWICK_OP(Execute), d(22), std::nullopt},
    {MARLOWICK_OP(GetFileExtension), d(26), std::nullopt},
    {MARLOWICK_OP(GetValue), d(23), framed("", true, Empty)},
    {MARLOWICK_OP(SetValue), d(24), framed("", true, None)},
    {MARLOWICK_OP(IsFileLoaded), d(25), std::nullopt},
    {MARLOWICK_OP(Replace), d(27), framed("", false, None)},
}};
#undef MARLOWICK_OP

// Row i is the operation with dispatch id i + 1, and the _Integration ids are distinct.
constexpr bool tableIsInOrder() {
  for (size_t i = 0; i < kOperations.size(); ++i) {
    if (kOperations[i].interfaceDispId() != static_cast<int32_t>(i + 1)) return false;
    for (size_t j = 0; j < i; ++j) {
      if (kOperations[j].defaultDispId == kOperations[i].defaultDispId) return false;
      if (kOperations[j].name == kOperations[i].name) return false;
    }
    if (kOperations[i].defaultDispId == kClassInitializeDispId ||
        kOperations[i].defaultDispId == kClassTerminateDispId) {
      return false;
    }
  }
  return true;
}
static_assert(tableIsInOrder());
}  // namespace detail

constexpr const OperationInfo& operationInfo(Op op) {
  return detail::kOperations[static_cast<size_t>(op) - 1];
}
inline constexpr const std::array<OperationInfo, kOperationCount>& operations() {
  return detail::kOperations;
}

// The operation of a CADintegr2 name, compared without regard to letter case; none when unknown.
std::optional<Op> findOperation(std::string_view name);

}  // namespace marlowick

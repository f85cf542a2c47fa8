#pragma once
// Integration: the host's one object. It has no fields of its own: all state lives in the
// per-thread variables each layer declares (diagnostics: the error state and the trace object;
// msproject: the connection and the revision field ids; sync: the field titles and the lookup
// dictionaries), shared by every Integration object of the thread.
//
// Each operation is a public method named as the host's default interface names it
// (CADintegr2_GetFileName, ...). Operations never fail towards the host: errors stay in the
// error state for CADintegr2_GetErrorNumber and CADintegr2_GetErrorMessage. The one exception is
// a failure of the trace object inside an error path, which leaves as TracerFailure
// (diagnostics/routine.hpp); the CLI and the COM server turn it into a failed call.
//
// Value conventions: a Boolean parameter is the host's 16-bit value (VbBool), kept as sent so
// that flags tested for "exactly True" see what the host sent; Boolean results are bool.
// Enumerations of the host library are int32_t.
//
// The per-thread references (the application, the file system object, the global object, the
// lookup dictionaries, the trace object) are released when the last Integration object of the
// thread is destroyed: under COM the thread has left its apartment by the time thread-local
// storage goes away.
#include <cstdint>
#include <string>

#include "common/variant.hpp"
#include "common/vb_bool.hpp"

namespace marlowick {

class Integration {
 public:
  // Runs the creation steps (Class_Initialize).
  Integration();
  // Runs the destruction steps unless release() ran; swallows every failure.
  ~Integration();
  Integration(const Integration&) = delete;
  Integration& operator=(const Integration&) = delete;

  // Runs the destruction steps (Class_Terminate) now; the destructor then does nothing. A
  // trace-object failure in the error path leaves as TracerFailure.
  void release();
  bool released() const { return released_; }

  // Creation and destruction steps; also callable late-bound, which runs them once more.
  void Class_Initialize();
  void Class_Terminate();

  // The error state and the connection.
  int32_t CADintegr2_GetErrorNumber();
  std::string CADintegr2_GetErrorMessage();
  void CADintegr2_CloseWindow();
  void CADintegr2_Backup(const std::string& target_dir);

  // Document commands.
  std::string CADintegr2_GetFileName(const std::string& objid);
  void CADintegr2_SetFileName(const std::string& objid, const std::string& name);
  bool CADintegr2_GetReadOnly(const std::string& objid);
  void CADintegr2_SetReadOnly(const std::string& fileName, VbBool flag);
  std::string CADintegr2_GetCurrentID();
  bool CADintegr2_IsFileLoaded(const std::string& fileName);
  std::string CADintegr2_GetFileExtension(const std::string& objid);
  void CADintegr2_SaveImage(const std::string& objid, const std::string& fileName, int32_t img,
                            int32_t sizex, int32_t sizey);

  // Document files (file_operations.cpp).
  void CADintegr2_Open(const std::string& fileName, int32_t mode);
  void CADintegr2_Save(const std::string& objid);
  void CADintegr2_SaveAs(const std::string& objid, const std::string& NewFileName);
  void CADintegr2_Close(const std::string& fileName);
  void CADintegr2_SavePlotFile(const std::string& objid, const std::string& fileName,
                               const std::string& pkind, int32_t Tfmt, int32_t orient,
                               double tscale);

  // Attributes (attribute_operations.cpp).
  Variant CADintegr2_GetAttribute(const std::string& objid, const std::string& name, int32_t Ttype,
                                  int32_t attribKind);
  void CADintegr2_SetAttribute(const std::string& objid, const std::string& name, int32_t Ttype,
                               int32_t attribKind, const Variant& value);
  void CADintegr2_DeleteAttribute(const std::string& objid, const std::string& name,
                                  int32_t attribKind);

  // Structure (structure_operations.cpp).
  Variant CADintegr2_GetReferences(const std::string& objid, int32_t kind, int32_t level);
  std::string CADintegr2_GetGeneric(const std::string& ID, int32_t level);
  void CADintegr2_AssemblyComponent(const std::string& name);
  void CADintegr2_Replace(const std::string& oldId, const std::string& newId,
                          const std::string& options);

  // Commands.
  Variant CADintegr2_Execute(const std::string& cmd, const Variant& arg);

  // Value queries and keyword commands (value_operations.cpp).
  Variant CADintegr2_GetValue(const std::string& objid, const std::string& name);
  void CADintegr2_SetValue(const std::string& objid, const std::string& name, const Variant& value);

 private:
  bool released_ = false;
};

}  // namespace marlowick

' The component from VBScript, as a host script calls it. The first argument names the case the
' harness has set up:
'   simulated       marlowick_sim.dll with the footbridge world as the application
'   trace-failure   marlowick_sim.dll whose application fails with a text the stand-in trace
'                   class refuses to write (FAIL-TRACE)
'   running         marlowick.dll itself with the simulated application in another process
'   stopped         marlowick.dll with no application running
' Wine shows no script errors: the harness requires the last line, "vbscript tests: N passed,
' M failed"; the exit code is M.
Option Explicit
Dim passed, failed
passed = 0
failed = 0

Sub Expect(ok, what)
  If ok Then
    passed = passed + 1
  Else
    failed = failed + 1
    WScript.Echo "FAILED: " & what
  End If
End Sub

Sub Simulated()
  Dim o, c, r, n, item
  Set o = CreateObject("Marlowick.Integration")
  Expect o.GetCurrentID() = "ROOT", "GetCurrentID"
  Expect o.GetFileName("ROOT") = "/projects/footbridge/Footbridge.mpp", "GetFileName by name"
  Expect o.CADintegr2_GetFileName("FB-STEEL") = "/projects/footbridge/Steelwork.mpp", _
    "the _Integration name of the same member"
  Expect o.GetErrorNumber() = 0, "no error after success"

  ' Records: our collection of Scripting.Dictionary objects.
  Set c = o.GetValue("ROOT", "PM_RESOURCES")
  Expect c.Count = 5, "Count"
  Expect c(1)("RevName") = "FB-R-1", "the default member is Item, from 1"
  Expect c.Item(1).Item("EMail") = "a.kowalska@example.com", "Item by name"
  Expect TypeName(c(1)) = "IDictionary" Or TypeName(c(1)) = "Dictionary", "records are dictionaries"
  n = 0
  For Each item In c
    n = n + 1
  Next
  Expect n = 5, "For Each walks every item"
  c.Add "more"
  Expect c.Count = 6 And c(6) = "more", "Add appends"

  ' A missing document is an error in the error state, not a failed call.
  Expect o.GetFileName("NO-SUCH-DOCUMENT") = "", "the result of a miss"
  Expect o.GetErrorNumber() = 91, "its error number"
  Expect o.GetErrorNumber() = 91, "read twice, the same"
  Expect Len(o.GetErrorMessage()) > 0, "and its text"

  ' Calls that cannot be made fail the call.
  On Error Resume Next
  o.GetFileName
  Expect Err.Number = 450, "wrong number of arguments"
  Err.Clear
  r = o.SaveImage("ROOT", "x.png", "big", 1, 1)
  Expect Err.Number = 13, "a text for a number"
  Err.Clear
  o.SaveImage "ROOT", "x.png", 1, 1E10, 1
  Expect Err.Number = 6, "a number out of range"
  Err.Clear
  r = c(99)
  Expect Err.Number = 9, "a collection's item out of range"
  Err.Clear
  ' Objects need Set, plain values must not have it (docs/windows.md).
  r = o.GetValue("ROOT", "PM_RESOURCES")
  Expect Err.Number = 450, "a collection taken without Set"
  Err.Clear
  r = o.GetAttribute("ROOT", "No such property", 0, 0)
  Expect Err.Number = 91, "Nothing taken without Set"
  Err.Clear
  Set r = o.GetFileName("ROOT")
  Expect Err.Number = 424 Or Err.Number = &H80004005, "a string taken with Set (Wine: E_FAIL)"
  Err.Clear
  On Error GoTo 0

  ' Two objects share the error state; releasing one leaves the other working.
  Dim second
  Set second = CreateObject("Marlowick.Integration")
  second.Backup "anywhere"
  Expect o.GetErrorNumber() = 0, "the error state is shared"
  Set second = Nothing
  Expect o.GetFileName("ROOT") = "/projects/footbridge/Footbridge.mpp", "the first still works"
  Set o = Nothing
End Sub

' A host's own dictionary class: what a command reads of it is Count, Keys and Item.
Class HostRecords
  Private entries
  Private Sub Class_Initialize()
    Set entries = CreateObject("Scripting.Dictionary")
  End Sub
  Public Property Get Count()
    Count = entries.Count
  End Property
  Public Function Keys()
    Keys = entries.Keys
  End Function
  Public Function Item(key)
    If IsObject(entries(key)) Then
      Set Item = entries(key)
    Else
      Item = entries(key)
    End If
  End Function
  Public Sub Add(key, value)
    entries.Add key, value
  End Sub
End Class

' A dictionary class whose Keys gives no array.
Class TextKeys
  Public Property Get Count()
    Count = 1
  End Property
  Public Function Keys()
    Keys = "FB-T-203"
  End Function
  Public Function Item(key)
    Item = Empty
  End Function
End Class

' The task record of a revision name in a PM_TASKS collection; Nothing when none has it.
Function TaskRecord(tasks, revName)
  Dim i
  Set TaskRecord = Nothing
  For i = 1 To tasks.Count
    If tasks(i)("RevName") = revName Then Set TaskRecord = tasks(i)
  Next
End Function

' The documents, attributes and structure operations, and a synchronisation, as a host makes them.
Sub Operations()
  Dim o, record, records, c, d, keys, fso, saved
  Set o = CreateObject("Marlowick.Integration")

  ' A record read from the schedule, edited, and sent back in a host dictionary of records.
  Set record = TaskRecord(o.GetValue("ROOT", "PM_TASKS"), "FB-T-203")
  Expect Not record Is Nothing, "PM_TASKS holds the record of FB-T-203"
  record("RevDes") = "Load calculation (Eurocode 1)"
  record("TaskPriority") = 700
  Set records = CreateObject("Scripting.Dictionary")
  records.Add "FB-T-203", record
  o.SetValue "ROOT", "SYNCTASK", records
  Expect o.GetErrorNumber() = 0, "SYNCTASK with a Scripting.Dictionary of records"
  Set record = TaskRecord(o.GetValue("ROOT", "PM_TASKS"), "FB-T-203")
  Expect record("RevDes") = "Load calculation (Eurocode 1)", "the new name read back"
  Expect record("TaskPriority") = 700, "the new priority read back"
  record("RevDes") = "Load calculation (revised)"
  Set records = New HostRecords
  records.Add "FB-T-203", record
  o.SetValue "ROOT", "SYNCTASK", records
  Expect o.GetErrorNumber() = 0, "SYNCTASK with the host's own dictionary class"
  Set record = TaskRecord(o.GetValue("ROOT", "PM_TASKS"), "FB-T-203")
  Expect record("RevDes") = "Load calculation (revised)", "written through the host's class"
  o.SetValue "ROOT", "SYNCTASK", New TextKeys
  Expect o.GetErrorNumber() = 13, "a dictionary whose Keys gives no array: a type mismatch"
  Expect o.GetCurrentID() = "ROOT", "and the next call works"

  ' An attribute written and read back, its name in another letter case.
  o.SetAttribute "DOCUMENTROOT", "Contract no", 0, 0, "HB-2025-117"
  Expect o.GetAttribute("ROOT", "contract NO", 0, 0) = "HB-2025-117", "an attribute"

  ' The subprojects: the first level as a collection, all levels as a dictionary.
  Set c = o.GetReferences("ROOT", 0, 1)
  Expect c.Count = 2, "two subprojects"
  Expect c(1) = "FB-FOUND" And c(2) = "FB-STEEL", "the subprojects in order"
  Set d = o.GetReferences("ROOT", 0, 2)
  keys = d.Keys
  Expect d.Count = 2, "all levels as a dictionary"
  Expect keys(0) = "FB-FOUND" And keys(1) = "FB-STEEL", "its keys in order"

  ' Save-as into the temporary folder: the document has the new name, the file is there.
  Set fso = CreateObject("Scripting.FileSystemObject")
  saved = fso.BuildPath(fso.GetSpecialFolder(2), "Steelwork-rev2.mpp")
  If fso.FileExists(saved) Then fso.DeleteFile saved
  o.SaveAs "FB-STEEL", saved
  Expect o.GetErrorNumber() = 0, "save-as succeeds"
  Expect o.GetFileName("FB-STEEL") = saved, "the document under its new name"
  Expect fso.FileExists(saved), "the saved file"
  Set o = Nothing
End Sub

' A failing trace object inside an error path fails the host's call with the trace object's own
' HRESULT and text.
Sub TraceFailure()
  Dim o, name
  Set o = CreateObject("Marlowick.Integration")
  On Error Resume Next
  name = o.GetFileName("ROOT")
  Expect Err.Number = &H80004005, "the trace object's HRESULT fails the call"
  Expect Err.Description = "the trace file is gone", "with the trace object's text"
  Err.Clear
  Expect o.GetCurrentID() = "ROOT", "the next call works"
  Expect Err.Number = 0, "and succeeds"
  On Error GoTo 0
  Set o = Nothing
End Sub

Sub Running()
  Dim o, c
  Set o = CreateObject("Marlowick.Integration")
  Expect o.GetFileName("ROOT") = "/projects/footbridge/Footbridge.mpp", "the active document"
  Expect o.GetErrorNumber() = 0, "attached"
  Expect o.GetFileName("FB-STEEL") = "/projects/footbridge/Steelwork.mpp", "a subproject"
  Set c = o.GetValue("ROOT", "PM_RESOURCES")
  Expect c.Count = 5, "the records"
  Expect c(2)("EMail") = "j.weiss@example.com", "a record's field"
  Expect o.GetFileName("NO-SUCH-DOCUMENT") = "", "a miss"
  Expect o.GetErrorNumber() = 91, "is error 91"
  Set o = Nothing
End Sub

Sub Stopped()
  Dim o
  Set o = CreateObject("Marlowick.Integration")
  Expect o.GetFileName("ROOT") = "", "no application, no file name"
  Expect o.GetErrorNumber() = 429, "attachment fails with 429"
  Set o = Nothing
End Sub

Select Case WScript.Arguments(0)
  Case "simulated": Simulated: Operations
  Case "trace-failure": TraceFailure
  Case "running": Running
  Case "stopped": Stopped
  Case Else: Expect False, "a case to run"
End Select
WScript.Echo "vbscript tests: " & passed & " passed, " & failed & " failed"
WScript.Quit failed

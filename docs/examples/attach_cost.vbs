' What attaching costs: GetFileName 200 times on one object, then 200 times on a new object
' each time. A new object drops the reference to Microsoft Project, so its first operation
' attaches again (the running object table, then the application across processes).
Option Explicit
Const calls = 200
Dim marlowick, i, started, kept, fresh

Set marlowick = CreateObject("Marlowick.Integration")
marlowick.GetFileName "ROOT"
started = Timer
For i = 1 To calls
  marlowick.GetFileName "ROOT"
Next
kept = (Timer - started) / calls
Set marlowick = Nothing

started = Timer
For i = 1 To calls
  Set marlowick = CreateObject("Marlowick.Integration")
  marlowick.GetFileName "ROOT"
  Set marlowick = Nothing
Next
fresh = (Timer - started) / calls

WScript.Echo "one object:          " & FormatNumber(kept * 1000, 2) & " ms a call"
WScript.Echo "a new object a call: " & FormatNumber(fresh * 1000, 2) & " ms a call"

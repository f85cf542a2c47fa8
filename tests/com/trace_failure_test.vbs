' The host's trace object failing inside an error path fails the host's call with the trace
' object's own HRESULT and text (the stand-in fails every text holding FAIL-TRACE, and the
' application here fails with that text). Wine shows no script errors: the harness requires the
' last line.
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

WScript.Echo "trace failure tests: " & passed & " passed, " & failed & " failed"
WScript.Quit failed

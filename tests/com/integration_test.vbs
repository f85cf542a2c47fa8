' The component from VBScript, as a host script calls it, with the footbridge world as the
' application. Wine shows no script errors: the harness requires the last line.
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
On Error GoTo 0

' Two objects share the error state; releasing one leaves the other working.
Dim second
Set second = CreateObject("Marlowick.Integration")
second.Backup "anywhere"
Expect o.GetErrorNumber() = 0, "the error state is shared"
Set second = Nothing
Expect o.GetFileName("ROOT") = "/projects/footbridge/Footbridge.mpp", "the first still works"
Set o = Nothing

WScript.Echo "vbscript tests: " & passed & " passed, " & failed & " failed"
WScript.Quit failed

' marlowick.dll itself with a running application in another process (the harness starts the
' simulated one), or with none: cscript application_test.vbs running | stopped. Wine shows no
' script errors: the harness requires the last line.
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

Dim o, c
Set o = CreateObject("Marlowick.Integration")
If WScript.Arguments(0) = "running" Then
  Expect o.GetFileName("ROOT") = "/projects/footbridge/Footbridge.mpp", "the active document"
  Expect o.GetErrorNumber() = 0, "attached"
  Expect o.GetFileName("FB-STEEL") = "/projects/footbridge/Steelwork.mpp", "a subproject"
  Set c = o.GetValue("ROOT", "PM_RESOURCES")
  Expect c.Count = 5, "the records"
  Expect c(2)("EMail") = "j.weiss@example.com", "a record's field"
  Expect o.GetFileName("NO-SUCH-DOCUMENT") = "", "a miss"
  Expect o.GetErrorNumber() = 91, "is error 91"
Else
  Expect o.GetFileName("ROOT") = "", "no application, no file name"
  Expect o.GetErrorNumber() = 429, "attachment fails with 429"
End If
Set o = Nothing

WScript.Echo "application tests: " & passed & " passed, " & failed & " failed"
WScript.Quit failed

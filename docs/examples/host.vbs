' A host's first calls to Marlowick: create the object, ask for the active document's file
' name, and read the error state afterwards, as every call leaves it.
Option Explicit
Dim marlowick, fileName, records, record
Set marlowick = CreateObject("Marlowick.Integration")

fileName = marlowick.GetFileName("ROOT")
If marlowick.GetErrorNumber() <> 0 Then
  WScript.Echo "no document: " & marlowick.GetErrorNumber() & " " & marlowick.GetErrorMessage()
Else
  WScript.Echo "active document: " & fileName
  ' Records come back as a collection (from 1) of dictionaries.
  Set records = marlowick.GetValue("ROOT", "PM_RESOURCES")
  For Each record In records
    WScript.Echo record("RevName") & ": " & record("EMail")
  Next
End If

Set marlowick = Nothing
WScript.Echo "done"

' A host's first calls to Marlowick: create the object, ask for the active document's file
' name, and read the error state afterwards, as every call leaves it.
Option Explicit
Dim marlowick, fileName, records, record, changes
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
  ' Records go back in a dictionary from revision name to record: here the first task's,
  ' its name changed, with the command "SYNCTASK".
  Set record = marlowick.GetValue("ROOT", "PM_TASKS")(1)
  record("RevDes") = record("RevDes") & " (checked)"
  Set changes = CreateObject("Scripting.Dictionary")
  changes.Add record("RevName"), record
  marlowick.SetValue "ROOT", "SYNCTASK", changes
  WScript.Echo "SYNCTASK " & record("RevName") & ": error " & marlowick.GetErrorNumber()
End If

Set marlowick = Nothing
WScript.Echo "done"

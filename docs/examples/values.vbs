' Holding what Marlowick returns in VBScript: objects need Set, plain values must not have it,
' and a result that may be either is taken with Assign. Runs against the footbridge world.
Option Explicit
Dim marlowick, client, missing, nothingThere, components, everything, name, records
Set marlowick = CreateObject("Marlowick.Integration")

' Copies a result that may be an object (a dictionary, a collection, Nothing) or a plain value
' (a string, a number, a Boolean, Empty). A parameter holds either without calling anything.
Sub Assign(ByRef target, ByVal value)
  If IsObject(value) Then
    Set target = value
  Else
    target = value
  End If
End Sub

' A custom property that is there is its value; one that is not there is Nothing.
Assign client, marlowick.GetAttribute("ROOT", "Client", 0, 0)
Assign missing, marlowick.GetAttribute("ROOT", "No such property", 0, 0)
If IsObject(client) Then WScript.Echo "Client: an object" Else WScript.Echo "Client: " & client
If IsObject(missing) Then
  If missing Is Nothing Then WScript.Echo "No such property: Nothing"
End If

' A keyword that no query has gives Empty.
Assign nothingThere, marlowick.GetValue("ROOT", "NO_SUCH_KEYWORD")
WScript.Echo "NO_SUCH_KEYWORD is Empty: " & IsEmpty(nothingThere)

' The first-level components: a collection, walked with For Each (or read with Item from 1).
Set components = marlowick.GetReferences("ROOT", 0, 1)
WScript.Echo "components: " & components.Count
For Each name In components
  WScript.Echo "  " & name
Next

' The components at every depth: a Scripting.Dictionary, walked by its keys, in order.
Set everything = marlowick.GetReferences("ROOT", 0, 2)
For Each name In everything.Keys
  WScript.Echo "  at some depth: " & name
Next

' Records: a collection of dictionaries; a field of each is read by its key.
Set records = marlowick.GetValue("ROOT", "PM_TASKS")
WScript.Echo "first task: " & records(1)("RevName") & " " & records(1)("RevDes")

' A call that cannot be made raises an error; an operation's own error raises none.
On Error Resume Next
marlowick.SaveImage "ROOT", "plan.png", "big", 640, 480
WScript.Echo "a text for a number: Err.Number " & Err.Number
Err.Clear
On Error GoTo 0
marlowick.GetFileName "NO-SUCH-DOCUMENT"
WScript.Echo "a missing document: GetErrorNumber " & marlowick.GetErrorNumber()

Set marlowick = Nothing
WScript.Echo "done"

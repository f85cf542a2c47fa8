' Prints the version resource's file version of the file named by the first argument, as Windows
' reads it: "file version: 0.1.0.0" (empty without a version resource).
Option Explicit
Dim files
Set files = CreateObject("Scripting.FileSystemObject")
WScript.Echo "file version: " & files.GetFileVersion(WScript.Arguments(0))

// The failed calls of integration_test.vbs as JScript sees them: where VBScript maps the
// dispatch errors to its own numbers (13, 6, 450), JScript's e.number is the HRESULT itself, as a
// signed number; an error of the component's own travels as 0x800A0000 + n in both, VBScript
// showing n. Run against marlowick_sim.dll with the footbridge world. Wine shows no script
// errors: the harness requires the last line, "jscript tests: N passed, M failed".
var passed = 0, failed = 0;

function expect(ok, what) {
  if (ok) {
    passed++;
  } else {
    failed++;
    WScript.Echo("FAILED: " + what);
  }
}

// The e.number of the call's failure, 0 when it does not fail.
function numberOf(call) {
  try {
    call();
    return 0;
  } catch (e) {
    return e.number;
  }
}

var o = new ActiveXObject("Marlowick.Integration");
var records = o.GetValue("ROOT", "PM_RESOURCES");
var cases = [
  ["a text for a number: DISP_E_TYPEMISMATCH", -2147352571,
    function () { o.SaveImage("ROOT", "x.png", "big", 1, 1); }],
  ["a number out of range: DISP_E_OVERFLOW", -2147352566,
    function () { o.SaveImage("ROOT", "x.png", 1, 1e10, 1); }],
  ["wrong number of arguments: DISP_E_BADPARAMCOUNT", -2147352562,
    function () { o.GetFileName(); }],
  ["a collection's item out of range: 0x800A0009", -2146828279,
    function () { records.Item(99); }],
  ["an item in range", 0, function () { records.Item(1); }]
];
for (var i = 0; i < cases.length; i++) {
  var number = numberOf(cases[i][2]);
  expect(number == cases[i][1], cases[i][0] + " (got " + number + ")");
}

// An operation's own error still fails no call.
expect(o.GetFileName("NO-SUCH-DOCUMENT") == "" && o.GetErrorNumber() == 91,
  "a miss is error 91 in the error state");
o = null;
WScript.Echo("jscript tests: " + passed + " passed, " + failed + " failed");

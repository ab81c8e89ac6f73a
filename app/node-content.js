// Put before everything in skarvik.js (--extern-pre-js): under node the content package
// (skarvik.data) and the wasm file are found beside the script, from whatever folder node was
// started in. In a browser this does nothing; there they are found beside the page's script.
if (typeof process === 'object' && typeof require === 'function' && typeof __dirname === 'string') {
  var Module = typeof Module !== 'undefined' ? Module : {};
  if (!Module['locateFile']) {
    Module['locateFile'] = function(file) { return require('path').join(__dirname, file); };
  }
}

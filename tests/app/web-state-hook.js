// The web app's test hook under node: a headless bot game in wasm, and when the game reports its end
// (while the game's world still runs) Module.SkarvikState() must give the state the page's tests
// read: valid JSON, the end screen with the reported score, items and controls in their shapes.
// Usage: node --no-experimental-fetch web-state-hook.js <site>/skarvik.js <persistent folder>
'use strict';
const fs = require('fs');
const path = require('path');

const [script, dataDir] = process.argv.slice(2);
let checked = false;
const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
}

const Module = {
  arguments: ['--backend=headless', '--bot', '--seed=8', '--persistent-data-dir=' + dataDir],
  print(line) {
    console.log(line);
    const over = /^game over at frame ([0-9]+): score ([0-9]+), best ([0-9]+)/.exec(line);
    if (!over || checked) return;
    checked = true;
    check(typeof Module.SkarvikState === 'function', 'Module.SkarvikState is a function');
    const text = Module.SkarvikState();
    console.log('state: ' + text);
    let s;
    try {
      s = JSON.parse(text);
    } catch (e) {
      failures.push('the state is JSON: ' + e.message);
      return;
    }
    check(s.screen === 'end', 'the screen is "end"');
    check(s.score === Number(over[2]), 'the score is the one reported');
    check(s.best === Number(over[3]), 'the best is the one reported');
    check(Number.isInteger(s.lives) && s.lives >= 0 && s.lives <= 3, 'the lives are 0 to 3');
    check(Number.isInteger(s.frame) && s.frame >= Number(over[1]) - 1, 'the frame is the current one');
    check(Array.isArray(s.items), 'items is a list');
    for (const item of s.items || [])
      check(typeof item.x === 'number' && typeof item.y === 'number' && ['log', 'bigLog', 'bomb'].includes(item.kind) &&
                typeof item.cut === 'boolean',
            'an item has x, y, kind and cut: ' + JSON.stringify(item));
    check(s.buttons && 'play' in s.buttons && 'pause' in s.buttons, 'buttons has play and pause');
    check(s.buttons && s.buttons.pause === null, 'no pause control after the game');
  },
  printErr(line) {
    console.error(line);
    if (/\[error\]/.test(line)) failures.push('an error line: ' + line);
  },
};
process.on('exit', () => {
  if (!checked) failures.push('the game never reported its end');
  for (const f of failures) console.error('FAILED: ' + f);
  if (failures.length) process.exitCode = 1;
  else console.log('the state hook gives the game\'s state');
});
// The script runs as a page runs it, with this Module defined before it.
const file = path.resolve(script);
new Function('Module', 'require', '__dirname', '__filename', fs.readFileSync(file, 'utf8'))(
    Module, require, path.dirname(file), file);

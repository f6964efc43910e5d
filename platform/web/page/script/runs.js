// Runs: the one the address names, those asked for with the command line, the text area or
// a file; what the program calls (js_host.cpp); the start, and the offline worker.

// Runs: one at a time. Asking for another while one waits for a key stops it first. The
// run starts in a task of its own: taking a long input is work enough for one task.
function askForRun(run) {
  state.wanted = run;
  if (state.running) {
    state.stopping = true;
    wake();
    return;
  }
  // Said at once, though the program takes the run a moment later: until then nothing may
  // read the last run's end as this one's.
  document.body.dataset.state = "starting";
  delete document.body.dataset.status;
  if (state.runWaiter) {
    const resolve = state.runWaiter;
    state.runWaiter = null;
    setTimeout(resolve);
  }
}
function columnsSetting() {
  return el.columns.value === "40" ? "&columns=40" : "";
}
function startFromForm(pasted = "") {
  const query = `?args=${encodeURIComponent(el.command.value)}${columnsSetting()}`;
  try {
    history.replaceState(null, "", query);  // the address names the run, so it can be shared
  } catch {
    // a page opened from disk may not change its address
  }
  askForRun({ query, input: null, pasted });
  focusKeyboard();
}
// With standard input the command line is empty: the entries come from the input, and
// the keys that pause or break the run go to the screen.
function startWithInput(input) {
  // A new batch's output shows its end, however far the last one was scrolled back: set
  // here, as the user asks, where the page has just been laid out, and not in the run's task.
  el.stdout.scrollTop = 0;  // the panel's end: it runs from its end (velmorique.css)
  askForRun({ query: `?args=${columnsSetting()}`, input });
  focusKeyboard();
}
$("command-form").addEventListener("submit", (e) => {
  e.preventDefault();
  startFromForm();
});
$("run-text").addEventListener("click", () => startWithInput(el.stdin.value));
async function runFile(file) {
  startWithInput(new Uint8Array(await file.arrayBuffer()));
}
$("stdin-file").addEventListener("change", (e) => {
  if (e.target.files.length) runFile(e.target.files[0]);
  e.target.value = "";
});
document.addEventListener("dragover", (e) => {
  e.preventDefault();
  document.body.classList.add("dragging");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
document.addEventListener("drop", (e) => {
  e.preventDefault();
  document.body.classList.remove("dragging");
  if (e.dataTransfer.files.length) runFile(e.dataTransfer.files[0]);
});

function runEnded(code, note) {
  drawScreen();
  sayWhatCame();
  state.running = false;
  state.keys.length = 0;
  stopPaste();
  const how = state.stopping ? `was stopped (status ${code})` : `ended with status ${code}`;
  state.stopping = false;
  state.current = null;
  showIndicators(false, false);
  document.body.dataset.state = "ended";
  document.body.dataset.status = code;
  setRunStatus(`The program ${how}.${note ? ` ${note}` : ""} Press Enter or Start to run it again.`);
  drawOutput();  // its last lines, more of them now that it has ended
}

// The first run is the one the address names; a narrow window takes the 40-column
// screen unless the address names a width.
function firstRun() {
  const narrow = window.matchMedia(`(max-width: ${limits.narrowScreen - 1}px)`).matches;
  const named = /(^|[?&])columns=/.test(location.search);
  if (narrow && !named) el.columns.value = "40";
  const query = narrow && !named ? `${location.search || "?"}&columns=40` : location.search;
  return { query, input: null };
}

// Yields of a run that goes on without waiting: a message comes back after the tasks
// already queued (input, timers, drawing), without a timer's minimum delay.
const tasks = new MessageChannel();
tasks.port1.onmessage = () => {
  const resolve = state.taskWaiter;
  state.taskWaiter = null;
  resolve();
};

// What the program calls (js_host.cpp).
const page = {
  showLayout, showRow, scrollOff, showCursor, showInsertState, showIndicators, speakLine, beep,
  printText(text) { el.printer.append(text); },
  outputText,
  takeKey() { return noteEntry(state.keys.shift()); },
  takePastedText,
  stopPaste,
  keyQueued(pastedKeysCount) {
    if (state.keys.length || state.stopping || (pastedKeysCount && pasting())) return Promise.resolve();
    drawRows();
    sayWhatCame();
    const waiting = new Promise((resolve) => { state.keyWaiter = { resolve, pastedKeysCount }; });
    if (state.scrolledOff.length) queueDraw();  // the rest of the scrollback, a few blocks a frame
    else showWaiting();
    return waiting;
  },
  nextTask() {
    return new Promise((resolve) => {
      state.taskWaiter = resolve;
      tasks.port2.postMessage(null);
    });
  },
  stopWanted() { return state.stopping; },
  runWanted() {
    return state.wanted ? Promise.resolve() : new Promise((resolve) => { state.runWaiter = resolve; });
  },
  takeRun() {
    const run = state.wanted;
    state.wanted = null;
    state.current = run;
    state.running = true;
    state.keys.length = 0;
    stopPaste();
    if (run.pasted) paste(run.pasted);
    document.body.dataset.waiting = "no";
    if (run.input !== null) clearOutput();
    document.body.dataset.state = "running";
    delete document.body.dataset.status;
    setRunStatus(run.input === null ? "Running. Ctrl+Break or Ctrl+C ends the program."
                                    : "Running with standard input. Pause holds it, Ctrl+Break ends it.");
    return run;
  },
  currentRun() { return state.current; },
  showCommandLine(tail, columns) {
    if (state.current.input === null) el.command.value = tail;
    el.columns.value = String(columns);
  },
  runEnded,
};

// The program comes in two builds of the same code. Where the browser can suspend a module
// at a wait (JavaScript Promise Integration) and has wasm exceptions, the page loads the
// one that leaves its waiting to the browser; elsewhere the one that unwinds and rewinds its
// own stack at each wait (Asyncify), slower, since every call on the way to a wait pays for
// it. The smallest module that catches a wasm exception shows whether the browser has them
// in the form the compiler writes.
const catchingModule = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 4, 1, 0x60, 0, 0, 3, 2, 1, 0,
                                       10, 8, 1, 6, 0, 6, 0x40, 0x19, 0x0b, 0x0b]);
function programBuild() {
  const suspends = typeof WebAssembly.Suspending === "function" && typeof WebAssembly.promising === "function";
  return suspends && WebAssembly.validate(catchingModule) ? "jspi" : "asyncify";
}
function programFailed(error) {
  setRunStatus(`The program could not go on: ${error}`);
}
page.moduleFailed = programFailed;  // a fault inside the suspending build's run (promise_integration.js)
function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = src;
    script.addEventListener("load", resolve);
    script.addEventListener("error", () => reject(new Error(`${src} could not be loaded`)));
    document.body.append(script);
  });
}
// The suspending build's module: served, its own file, compiled as it arrives while the rest
// of the page loads (and a browser may keep the code it compiled with the file, as Chromium
// does for a module compiled from its own response). A page opened from disk cannot fetch
// it, nor compile one a host sends under another type than application/wasm as it streams:
// those take it from a script that holds it.
function embeddedModule() {
  return loadScript("velmorique-jspi-module.js")
    .then(() => WebAssembly.compile(Uint8Array.from(atob(velmoriqueJspiModule), (c) => c.charCodeAt(0))));
}
function suspendingModule() {
  if (!location.protocol.startsWith("http")) return embeddedModule();
  return WebAssembly.compileStreaming(fetch("velmorique-jspi.wasm")).catch(embeddedModule);
}
function startProgram() {
  const build = programBuild();
  document.documentElement.dataset.program = build;  // which build runs, for the tests
  const compiledModule = build === "jspi" ? suspendingModule() : null;
  loadScript(`velmorique-${build}.js`).then(
    () => createVelmorique({ page, compiledModule }).catch((error) => setRunStatus(`The program could not start: ${error}`)),
    () => setRunStatus("The program could not be loaded."));
}

state.wanted = firstRun();
showLayout(25, 80);
focusKeyboard();
startProgram();
if ("serviceWorker" in navigator && location.protocol.startsWith("http"))
  window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}));

// The page around the program: it draws what the program shows, queues the keyboard's
// events for it, and asks for runs: at load the one the query string names, later one with
// the command line field, the text area or a file as standard input. Everything the program
// or the user gives is put into the page as text, never as markup.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const frame = $("frame");
  const screen = $("screen");
  const grid = $("grid");
  const rows = $("rows");
  const cursor = $("cursor");
  const keyboard = $("keyboard");
  const status = $("status");

  // The screen: rows of spans, one span a run of one attribute.
  let layout = { rows: 25, columns: 80 };

  function attributeClass(attribute) {
    const blink = attribute & 0x80 ? " blink" : "";
    return `f${attribute & 15} b${(attribute >> 4) & 7}${blink}`;
  }

  function showLayout(rowCount, columns) {
    layout = { rows: rowCount, columns };
    rows.replaceChildren();
    for (let r = 0; r < rowCount; r++) {
      const row = document.createElement("div");
      row.className = "row";
      rows.append(row);
    }
    screen.dataset.columns = columns;
    fit();
  }

  function showRow(row, segments) {
    rows.children[row - 1].replaceChildren(...segments.map(({ attribute, text }) => {
      const span = document.createElement("span");
      span.className = attributeClass(attribute);
      span.textContent = text;
      return span;
    }));
  }

  function showCursor(row, column, firstLine, lastLine) {
    const hidden = firstLine > lastLine;
    cursor.classList.toggle("hidden", hidden);
    const first = Math.min(firstLine, 7);
    for (const element of [cursor, keyboard]) {
      element.style.setProperty("--row", row - 1);
      element.style.setProperty("--column", column - 1);
    }
    cursor.style.setProperty("--first", first);
    cursor.style.setProperty("--lines", Math.min(lastLine, 7) - first + 1);
    screen.dataset.cursor = hidden ? "hidden" : `${row},${column},${firstLine}-${lastLine}`;
  }

  // The window scales the screen: a 4:3 picture, the cells as wide as the columns allow.
  function fit() {
    const bars = [...document.querySelectorAll(".bar")].reduce((sum, bar) => sum + bar.offsetHeight + 8, 0);
    const width = Math.max(320, Math.min(document.documentElement.clientWidth - 32,
                                         (window.innerHeight - bars - 40) * 4 / 3));
    const height = width * 3 / 4;
    const line = height / layout.rows;
    const font = line / 1.2;
    const probe = document.createElement("span");  // outside the scaled grid
    probe.textContent = "0".repeat(10);
    probe.style.cssText = `position: absolute; visibility: hidden; font-size: ${font}px`;
    screen.append(probe);
    const advance = probe.getBoundingClientRect().width / 10 || font * 0.6;
    probe.remove();
    screen.style.setProperty("--width", `${width}px`);
    screen.style.setProperty("--height", `${height}px`);
    screen.style.setProperty("--font", `${font}px`);
    screen.style.setProperty("--line", `${line}px`);
    screen.style.setProperty("--sx", String(width / layout.columns / advance));
  }
  window.addEventListener("resize", fit);

  // Sound: a short square wave, once the page may play one; a flash of the frame always.
  let audio = null;
  let beeps = 0;
  function beep() {
    screen.dataset.beeps = ++beeps;
    frame.classList.add("bell");
    setTimeout(() => frame.classList.remove("bell"), 120);
    if (!audio || audio.state !== "running") return;
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.type = "square";
    tone.frequency.value = 880;
    gain.gain.value = 0.06;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.12);
  }
  function allowSound() {
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (audio && audio.state === "suspended") audio.resume();
  }

  // The keyboard: every event is queued for the program, which takes them when it waits.
  const keys = [];
  let keyWaiter = null;
  function wake() {
    document.body.dataset.waiting = "no";
    if (keyWaiter) {
      const resolve = keyWaiter;
      keyWaiter = null;
      resolve();
    }
  }
  function queueKey(event) {
    if (!running) return;
    keys.push(event);
    wake();
  }
  function keyEvent(e, released) {
    return { code: e.code, key: e.key, ctrl: e.ctrlKey, alt: e.altKey, shift: e.shiftKey, released };
  }
  function inForm(target) {
    return target instanceof Element && target !== keyboard && target.closest("input, textarea, select, button, a");
  }
  function selectionInScreen() {
    const selection = window.getSelection();
    return selection && !selection.isCollapsed && screen.contains(selection.anchorNode);
  }
  // Keys the page leaves to the browser: the Meta (Windows, Command) combinations, the
  // keys of an input method, and Ctrl+C while text of the screen is selected (copy).
  function leftToBrowser(e) {
    return e.metaKey || e.isComposing || e.key === "Process" ||
           (e.ctrlKey && e.code === "KeyC" && selectionInScreen());
  }
  document.addEventListener("keydown", (e) => {
    allowSound();
    if (inForm(e.target) || leftToBrowser(e)) return;
    if (!running) {
      if (e.key === "Enter") {
        e.preventDefault();
        startFromForm();
      }
      return;
    }
    if (e.key === "Unidentified" || e.key === "Dead") return;  // its text comes as input
    e.preventDefault();
    queueKey(keyEvent(e, false));
  });
  document.addEventListener("keyup", (e) => {
    if (inForm(e.target) || e.metaKey) return;
    queueKey(keyEvent(e, true));
  });
  // Text that came without a key of its own (an input method, an on-screen keyboard, a
  // dead key's character): typed one character at a time.
  function typeText(text) {
    for (const ch of text) queueKey({ code: "", key: ch, ctrl: false, alt: false, shift: false, released: false });
  }
  keyboard.addEventListener("input", (e) => {
    if (e.isComposing) return;
    typeText(keyboard.value);
    keyboard.value = "";
  });
  keyboard.addEventListener("compositionend", () => {
    typeText(keyboard.value);
    keyboard.value = "";
  });
  function focusKeyboard() { keyboard.focus({ preventScroll: true }); }
  screen.addEventListener("mouseup", () => {
    if (!selectionInScreen()) focusKeyboard();
  });

  // Buttons for the keys a browser window keeps for itself: pressed and released.
  for (const button of document.querySelectorAll("#keys button[data-code]")) {
    button.addEventListener("mousedown", (e) => e.preventDefault());  // the focus stays
    button.addEventListener("click", () => {
      allowSound();
      const event = { code: button.dataset.code, key: button.dataset.key, ctrl: "ctrl" in button.dataset,
                      alt: false, shift: false };
      queueKey({ ...event, released: false });
      queueKey({ ...event, released: true });
      focusKeyboard();
    });
  }
  $("fullscreen").addEventListener("click", async () => {
    try {
      await document.documentElement.requestFullscreen({ navigationUI: "hide" });
      if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
    } catch (error) {
      status.textContent = `Full screen is not available here: ${error.message}`;
    }
    focusKeyboard();
  });

  // Paper: the printer and a batch run's standard output, kept as text.
  function download(text, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text.replace(/\n/g, "\r\n")], { type: "text/plain;charset=utf-8" }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
  const printer = $("printer");
  const stdout = $("stdout");
  $("printer-download").addEventListener("click", () => download(printer.textContent, "printer.txt"));
  $("printer-clear").addEventListener("click", () => { printer.textContent = ""; });
  $("stdout-download").addEventListener("click", () => download(stdout.textContent, "output.txt"));

  // Runs: one at a time. Asking for another while one waits for a key stops it first.
  let running = false;
  let wanted = { query: location.search, input: null };
  let runWaiter = null;
  let stopping = false;

  function askForRun(run) {
    wanted = run;
    if (running) {
      stopping = true;
      wake();
    } else if (runWaiter) {
      const resolve = runWaiter;
      runWaiter = null;
      resolve();
    }
  }
  function columnsSetting() {
    return $("columns").value === "40" ? "&columns=40" : "";
  }
  function startFromForm() {
    const query = `?args=${encodeURIComponent($("command").value)}${columnsSetting()}`;
    try {
      history.replaceState(null, "", query);  // the address names the run, so it can be shared
    } catch {
      // a page opened from disk may not change its address
    }
    askForRun({ query, input: null });
    focusKeyboard();
  }
  // With standard input the command line is empty: the entries come from the input.
  function startWithInput(input) {
    askForRun({ query: `?args=${columnsSetting()}`, input });
  }
  $("command-form").addEventListener("submit", (e) => {
    e.preventDefault();
    startFromForm();
  });
  $("run-text").addEventListener("click", () => startWithInput($("stdin").value));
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

  function showEnd(code) {
    running = false;
    keys.length = 0;
    const how = stopping ? `was stopped (status ${code})` : `ended with status ${code}`;
    stopping = false;
    document.body.dataset.state = "ended";
    document.body.dataset.status = code;
    status.textContent = `The program ${how}. Press Enter or Start to run it again.`;
  }

  // What the program calls (js_host.cpp).
  const page = {
    showLayout, showRow, showCursor, beep,
    showInsertState(on) {
      $("insert").classList.toggle("on", on);
      screen.dataset.insert = on ? "on" : "off";
    },
    printText(text) { printer.append(text); },
    outputText(text) { stdout.append(text); },
    takeKey() { return keys.shift(); },
    keyQueued() {
      if (keys.length || stopping) return Promise.resolve();
      document.body.dataset.waiting = "yes";  // every key taken: tests wait for this
      return new Promise((resolve) => { keyWaiter = resolve; });
    },
    stopWanted() { return stopping; },
    runWanted() {
      return wanted ? Promise.resolve() : new Promise((resolve) => { runWaiter = resolve; });
    },
    takeRun() {
      const run = wanted;
      wanted = null;
      running = true;
      keys.length = 0;
      document.body.dataset.waiting = "no";
      if (run.input !== null) stdout.textContent = "";
      document.body.dataset.state = "running";
      delete document.body.dataset.status;
      status.textContent = run.input === null ? "Running. Ctrl+Break or Ctrl+C ends the program."
                                              : "Running with standard input.";
      return run;
    },
    showCommandLine(tail, columns) {
      if (page.current.input === null) $("command").value = tail;
      $("columns").value = String(columns);
    },
    runEnded: showEnd,
  };

  showLayout(25, 80);
  focusKeyboard();
  createVelmorique({ page }).catch((error) => {
    status.textContent = `The program could not start: ${error}`;
  });
})();

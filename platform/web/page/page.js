// The page around the program: it draws what the program shows, queues the keyboard's
// events for it (typed, pasted, from its buttons or from an input method), and asks for
// runs: at load the one the query string names, later one with the command line field,
// the text area or a file as standard input. Everything the program or the user gives is
// put into the page as text, never as markup. What the page keeps is in `state`.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const el = {
    frame: $("frame"), screen: $("screen"), scrollback: $("scrollback"), rows: $("rows"),
    cursor: $("cursor"), composition: $("composition"), keyboard: $("keyboard"), spoken: $("spoken"),
    status: $("status"), insert: $("insert"), paused: $("paused"), echo: $("echo"), command: $("command"),
    columns: $("columns"), touchKeys: $("touch-keys"), stdin: $("stdin"), stdout: $("stdout"), stdoutNote: $("stdout-note"), printer: $("printer"),
  };

  const limits = {
    scrollback: 2000,     // rows kept above the screen, at least
    scrollbackBlock: 50,  // rows drawn or skipped together
    spoken: 50,           // lines kept in the screen reader's log
    spokenBurst: 8,       // lines between two waits for a key said one by one; more are summed up
    outputWhileRunning: 40,   // lines of standard output drawn while a batch runs: cheap to lay out
    outputShown: 300,     // and once it has ended; the download has them all
    outputDrawInterval: 100,  // ms between two drawings of it while it comes
    pasteDrawInterval: 100,   // ms between two drawings of the screen while a paste is typed
    readableFont: 12,     // px: below it the screen drops the 4:3 picture for a readable one
    narrowScreen: 600,    // px: a window narrower than this starts on the 40-column screen
  };

  const state = {
    layout: { rows: 25, columns: 80 },
    follow: true,          // the screen shows its bottom and goes on showing it as rows come
    scrolledTo: 0,         // where the page itself last scrolled the screen's frame
    drawQueued: false,
    drawnAt: -Infinity,
    changedRows: new Map(),  // row number to its segments, drawn at the next drawing
    audio: null,
    beeps: 0,
    keys: [],              // key events for the program, in order
    paste: { text: "", at: 0 },  // pasted text, each line break a "\n", typed as the program takes keys
    keyWaiter: null,       // the program waiting for a key: { resolve, pastedKeysCount }
    taskWaiter: null,      // the program yielding until the page's queued tasks have run
    running: false,
    stopping: false,
    wanted: null,          // the run asked for next
    runWaiter: null,
    current: null,         // the run going on
    held: { paused: false, printerEcho: false },
    runStatus: "Loading…",
    output: { chunks: [], lines: 0, drawQueued: false, drawnAt: -Infinity },
    composing: false,
    scrolledOff: [],       // rows that left the screen, for the scrollback at the next drawing
    speech: { lines: [], count: 0, entries: 0 },  // what the log has yet to say
  };

  // The screen: rows of spans, one span a run of one attribute; rows scrolled off its top
  // stay in the scrollback above it.
  function attributeClass(attribute) {
    const blink = attribute & 0x80 ? " blink" : "";
    return `f${attribute & 15} b${(attribute >> 4) & 7}${blink}`;
  }

  function fillRow(row, segments) {
    row.replaceChildren(...segments.map(({ attribute, text }) => {
      const span = document.createElement("span");
      span.className = attributeClass(attribute);
      span.textContent = text;
      return span;
    }));
  }

  function showLayout(rowCount, columns) {
    state.layout = { rows: rowCount, columns };
    el.rows.replaceChildren();
    state.changedRows.clear();
    for (let r = 0; r < rowCount; r++) {
      const row = document.createElement("div");
      row.className = "row";
      el.rows.append(row);
    }
    el.screen.dataset.columns = columns;
    fit();
  }

  function showRow(row, segments) {
    state.changedRows.set(row, segments);
    queueDraw();
  }
  function drawRows() {
    for (const [row, segments] of state.changedRows) fillRow(el.rows.children[row - 1], segments);
    state.changedRows.clear();
  }

  // The scrollback in blocks of rows, which the browser lays out and paints only when in
  // view: thousands of rows cost nothing while output scrolls. Rows that scroll off are
  // kept as they come and drawn at most once a frame, only as many as the scrollback holds:
  // a long paste scrolls off far more rows than it keeps.
  function scrollOff(segments) {
    const pending = state.scrolledOff;
    pending.push(segments);
    if (pending.length > 2 * limits.scrollback) pending.splice(0, pending.length - limits.scrollback);
    queueDraw();
  }
  function drawScrollback(most = limits.scrollback) {
    const pending = state.scrolledOff;
    if (pending.length > limits.scrollback) pending.splice(0, pending.length - limits.scrollback);
    for (const segments of pending.splice(0, most)) {
      let block = el.scrollback.lastElementChild;
      if (!block || block.childElementCount === limits.scrollbackBlock) {
        block = document.createElement("div");
        block.className = "block";
        el.scrollback.append(block);
      }
      const row = document.createElement("div");
      row.className = "row";
      fillRow(row, segments);
      block.append(row);
    }
    while ((el.scrollback.childElementCount - 1) * limits.scrollbackBlock > limits.scrollback) el.scrollback.firstElementChild.remove();
  }

  function showCursor(row, column, firstLine, lastLine) {
    const hidden = firstLine > lastLine;
    el.cursor.classList.toggle("hidden", hidden);
    const first = Math.min(firstLine, 7);
    for (const element of [el.cursor, el.keyboard, el.composition]) {
      element.style.setProperty("--row", row - 1);
      element.style.setProperty("--column", column - 1);
    }
    el.cursor.style.setProperty("--first", first);
    el.cursor.style.setProperty("--lines", Math.min(lastLine, 7) - first + 1);
    el.screen.dataset.cursor = hidden ? "hidden" : `${row},${column},${firstLine}-${lastLine}`;
    queueDraw();
  }

  // Once a frame, and a few times a second while a paste is typed (more would only take
  // the paste's time): the rows that changed, the screen's bottom kept in view while it is
  // followed, and the cursor in view across when 80 columns are wider than the window.
  function queueDraw() {
    if (state.drawQueued) return;
    state.drawQueued = true;
    const wait = pasting() ? state.drawnAt + limits.pasteDrawInterval - performance.now() : 0;
    if (wait > 0) setTimeout(() => requestAnimationFrame(draw), wait);
    else requestAnimationFrame(draw);
  }
  // What the program has shown, drawn at once: it waits for a key, or has ended.
  function drawScreen() {
    drawRows();
    drawScrollback();
  }
  // A drawing while the program goes on takes a few blocks of the scrollback at a time:
  // a paste scrolls off thousands of rows a second.
  function draw() {
    state.drawQueued = false;
    state.drawnAt = performance.now();
    drawRows();
    drawScrollback(limits.scrollbackBlock * 4);
    if (state.scrolledOff.length) queueDraw();
    if (!state.follow) return;
    scrollFrameTo(el.frame.scrollHeight);
    const cursor = el.keyboard.getBoundingClientRect();  // it stands on the cursor's cell
    const view = el.frame.getBoundingClientRect();
    // A frame lower than the screen (a phone on its side) shows the cursor's row.
    if (cursor.top < view.top) scrollFrameTo(el.frame.scrollTop + cursor.bottom - view.bottom + el.frame.clientTop + 6);
    if (el.frame.classList.contains("across") && (cursor.right > view.right || cursor.left < view.left))
      el.frame.scrollLeft += cursor.left - view.left - view.width / 2;
    if (screenHasFocus()) keepScreenInViewport();
  }
  // The cursor's row and, on a touch screen, the row of keys below the screen stay in what
  // the window shows, a phone's keyboard taking part of it or not.
  function keepScreenInViewport() {
    const viewport = window.visualViewport;
    const top = viewport ? viewport.offsetTop : 0;
    const bottom = top + (viewport ? viewport.height : window.innerHeight);
    const cursor = el.keyboard.getBoundingClientRect();
    const keys = el.touchKeys.getBoundingClientRect();
    const lowest = keys.height ? Math.max(keys.bottom, cursor.bottom) : cursor.bottom;
    if (lowest > bottom) window.scrollBy(0, Math.min(lowest - bottom, cursor.top - top));
    else if (cursor.top < top) window.scrollBy(0, cursor.top - top);
  }
  function atBottom() {
    return el.frame.scrollTop + el.frame.clientHeight >= el.frame.scrollHeight - 2;
  }
  // The page's own scrolling is told apart from the user's by where it left the frame:
  // scrolled by the user, the screen follows again once they are back at the bottom.
  function scrollFrameTo(top) {
    el.frame.scrollTop = top;
    state.scrolledTo = el.frame.scrollTop;
  }
  el.frame.addEventListener("scroll", () => {
    if (el.frame.scrollTop !== state.scrolledTo) state.follow = atBottom();
  });
  function followScreen() {
    state.follow = true;
    queueDraw();
  }
  function scrollBack(pages) {
    scrollFrameTo(el.frame.scrollTop + pages * (el.frame.clientHeight - parseFloat(getComputedStyle(el.frame).lineHeight)));
    state.follow = atBottom();
  }

  // The window scales the screen: the PC's 4:3 picture where that leaves the text readable,
  // else cells as wide as the font draws them, the screen scrolled across if need be.
  function glyphAdvance() {
    const probe = document.createElement("span");  // outside the scaled grid
    probe.textContent = "0".repeat(10);
    probe.style.cssText = "position: absolute; visibility: hidden; font-size: 100px";
    el.frame.append(probe);
    const advance = probe.getBoundingClientRect().width / 1000 || 0.6;
    probe.remove();
    return advance;
  }
  function fit() {
    const fixed = [...document.querySelectorAll(".fits")].reduce((sum, bar) => sum + bar.offsetHeight + 8, 0);
    const gutter = el.frame.offsetWidth - el.frame.clientWidth;  // the frame's scroll bar
    const width = Math.max(240, document.documentElement.clientWidth - 32 - gutter);
    const viewHeight = window.visualViewport ? window.visualViewport.height : window.innerHeight;
    const height = Math.max(240, viewHeight - fixed - 40);
    const { rows, columns } = state.layout;
    const advance = glyphAdvance();
    const shown = Math.min(width, height * 4 / 3);
    let line = shown * 3 / 4 / rows;
    let font = line / 1.2;
    let scaleX = shown / columns / (font * advance);
    const pictured = font >= limits.readableFont;
    if (!pictured) {
      font = Math.max(limits.readableFont, width / (columns * advance));
      line = font * 1.2;
      scaleX = 1;
    }
    const frame = el.frame.style;
    el.frame.classList.toggle("across", !pictured);
    frame.setProperty("--width", `${pictured ? shown : columns * font * advance}px`);
    frame.setProperty("--height", `${line * rows}px`);
    frame.setProperty("--font", `${font}px`);
    frame.setProperty("--line", `${line}px`);
    frame.setProperty("--sx", String(scaleX));
    frame.setProperty("--columns", String(columns));
    // Never taller than the window leaves beside the row of keys: the frame scrolls instead.
    frame.setProperty("--room", `${Math.max(120, viewHeight - el.touchKeys.offsetHeight - 24)}px`);
    followScreen();
  }
  window.addEventListener("resize", fit);
  window.visualViewport?.addEventListener("resize", fit);  // a phone's keyboard comes or goes

  // Sound: a short square wave, once the page may play one; a flash of the frame always.
  // The audio context is made at the first beep, not at the first key: making one takes
  // long enough (60 ms in headless Chromium) to hold up the key or the run that came first.
  function beep() {
    el.screen.dataset.beeps = ++state.beeps;
    el.frame.classList.add("bell");
    setTimeout(() => el.frame.classList.remove("bell"), 120);
    if (!state.audio && window.AudioContext && navigator.userActivation?.hasBeenActive !== false)
      state.audio = new AudioContext();
    const audio = state.audio;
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
    if (state.audio && state.audio.state === "suspended") state.audio.resume();
  }

  // For a screen reader: each line the program finishes, and the one it waits on, said
  // once it waits for a key or ends. What a paste or a burst of output brought in between
  // is summed up: how many entries were typed, and its last lines (the last entry, its
  // result, the prompt), not thousands of lines each read out.
  function speakLine(text) {
    const speech = state.speech;
    speech.lines.push(text);
    speech.count++;
    if (speech.lines.length > 2 * limits.spokenBurst) speech.lines.splice(0, limits.spokenBurst);
  }
  function noteEntry(event) {
    if (event && !event.released && event.key === "Enter") state.speech.entries++;
    return event;
  }
  function say(text) {
    const line = document.createElement("p");
    line.textContent = text;
    el.spoken.append(line);
    if (el.spoken.childElementCount > limits.spoken) el.spoken.firstElementChild.remove();
  }
  function sayWhatCame() {
    const { lines, count, entries } = state.speech;
    state.speech = { lines: [], count: 0, entries: 0 };
    if (count <= limits.spokenBurst) return lines.forEach(say);
    say(entries ? `${counted(entries)} entries typed; the last of them:` : `${counted(count)} lines shown; the last of them:`);
    lines.slice(-3).forEach(say);
  }

  // The status line: how the run goes, and what it holds.
  function showStatus() {
    const held = [];
    if (state.held.paused) held.push("Paused: the next key goes on.");
    if (state.held.printerEcho) held.push("Printer echo is on.");
    el.status.textContent = [state.runStatus, ...held].join(" ");
  }
  function setRunStatus(text) {
    state.runStatus = text;
    showStatus();
  }
  function showIndicator(indicator, on, says) {
    indicator.classList.toggle("on", on);
    indicator.lastElementChild.textContent = says;
  }
  function showIndicators(paused, printerEcho) {
    state.held = { paused, printerEcho };
    showIndicator(el.paused, paused, paused ? "Paused" : "Not paused");
    showIndicator(el.echo, printerEcho, printerEcho ? "Printer echo on" : "Printer echo off");
    document.body.dataset.paused = paused ? "yes" : "no";
    showStatus();
  }
  function showInsertState(on) {
    showIndicator(el.insert, on, on ? "Insert mode on" : "Insert mode off");
    el.screen.dataset.insert = on ? "on" : "off";
  }

  // The keyboard: every event is queued for the program, which takes them when it asks.
  function wake() {
    const waiter = state.keyWaiter;
    if (!waiter) return;
    if (!state.keys.length && !state.stopping && !(waiter.pastedKeysCount && pasting())) return;
    state.keyWaiter = null;
    document.body.dataset.waiting = "no";
    waiter.resolve();
  }
  function queueKey(event) {
    if (!state.running) return;
    state.keys.push(event);
    if (!event.released) followScreen();  // a key for the program brings its screen back into view
    wake();
  }
  function keyEvent(e, released) {
    return { code: e.code, key: e.key, ctrl: e.ctrlKey, alt: e.altKey, shift: e.shiftKey, released };
  }
  function namedKey(key, released = false) {
    return { code: "", key, ctrl: false, alt: false, shift: false, released };
  }
  function pressAndRelease(event) {
    return [{ ...event, released: false }, { ...event, released: true }];
  }
  function selectionInScreen() {
    const selection = window.getSelection();
    return selection && !selection.isCollapsed && el.screen.contains(selection.anchorNode) ? selection : null;
  }
  // The screen's selected text, each row without its trailing blanks.
  function selectedScreenText() {
    const selection = selectionInScreen();
    return selection && selection.toString().split("\n").map((row) => row.replace(/ +$/, "")).join("\n");
  }
  function isPasteKey(e) {
    return (e.ctrlKey && !e.altKey && !e.shiftKey && e.code === "KeyV") ||
           (e.shiftKey && !e.ctrlKey && !e.altKey && e.key === "Insert");
  }
  // Keys the page leaves to the browser: the Meta (Windows, Command) combinations, the
  // keys of an input method, Ctrl+C while text of the screen is selected (copy), and the
  // paste keys, whose paste event then brings the text.
  function leftToBrowser(e) {
    return e.metaKey || e.isComposing || state.composing || e.key === "Process" ||
           (e.ctrlKey && e.code === "KeyC" && selectionInScreen()) || isPasteKey(e);
  }
  // The screen's keyboard has the focus, or the screen itself, which takes it from a mouse
  // press that starts a selection.
  function screenHasFocus() {
    return el.screen.contains(document.activeElement);
  }
  // F6 leaves the screen, whose keys (Tab too) are the program's, for the page's controls.
  function isLeaveKey(e) {
    return e.key === "F6" && !e.ctrlKey && !e.altKey && !e.metaKey;
  }
  function scrollbackPages(e) {
    if (!e.shiftKey || e.ctrlKey || e.altKey) return 0;
    return e.key === "PageUp" ? -1 : e.key === "PageDown" ? 1 : 0;
  }
  // Only the screen takes the keys: on the page's controls, its panels of paper and its
  // background every key keeps the browser's meaning (Tab, F6, a panel's scrolling keys).
  document.addEventListener("keydown", (e) => {
    allowSound();
    if (!screenHasFocus()) return;
    if (isLeaveKey(e)) {
      e.preventDefault();
      el.command.focus();
      return;
    }
    if (scrollbackPages(e)) {
      e.preventDefault();
      scrollBack(scrollbackPages(e));
      return;
    }
    if (isPasteKey(e)) focusKeyboard();  // the paste event comes to the keyboard's text area
    if (leftToBrowser(e)) return;
    if (!state.running) {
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
    if (!screenHasFocus() || e.metaKey || state.composing) return;
    queueKey(keyEvent(e, true));
  });

  // Text that came without a key of its own (an input method, a phone's keyboard, a dead
  // key's character) is typed one character at a time; a line break is Enter.
  function keysOfText(text) {
    const events = [];
    for (const ch of text.normalize("NFC").replace(/\r\n?/g, "\n"))
      events.push(...pressAndRelease(namedKey(ch === "\n" ? "Enter" : ch)));
    return events;
  }
  function typeText(text) {
    for (const event of keysOfText(text)) queueKey(event);
  }
  // A key of the page's own (a button, an edit of a phone's keyboard): pressed and
  // released; an Enter once the program has ended runs it again, as the keyboard's does.
  function pressKey(event) {
    if (!state.running && event.key === "Enter") return startFromForm();
    for (const each of pressAndRelease(event)) queueKey(each);
  }
  const editKeys = {
    insertLineBreak: "Enter", insertParagraph: "Enter",
    deleteContentBackward: "Backspace", deleteWordBackward: "Backspace", deleteSoftLineBackward: "Backspace",
    deleteContentForward: "Delete", deleteWordForward: "Delete",
  };
  el.keyboard.addEventListener("beforeinput", (e) => {
    if (e.inputType === "insertCompositionText" || e.inputType === "insertFromComposition" ||
        e.inputType === "deleteCompositionText") return;  // the composition ends with its text
    e.preventDefault();
    if (e.inputType === "insertText" || e.inputType === "insertReplacementText")
      typeText(e.data ?? (e.dataTransfer && e.dataTransfer.getData("text/plain")) ?? "");
    else if (editKeys[e.inputType]) pressKey(namedKey(editKeys[e.inputType]));
  });
  el.keyboard.addEventListener("compositionstart", () => {
    state.composing = true;
    el.composition.hidden = false;
  });
  el.keyboard.addEventListener("compositionupdate", (e) => { el.composition.textContent = e.data; });
  el.keyboard.addEventListener("compositionend", (e) => {
    state.composing = false;
    el.composition.hidden = true;
    el.composition.textContent = "";
    typeText(e.data);
    el.keyboard.value = "";
  });
  el.keyboard.addEventListener("input", () => {
    if (!state.composing) el.keyboard.value = "";
  });
  function focusKeyboard() {
    el.keyboard.focus({ preventScroll: true });
  }
  // A click on the screen or the rows kept above it gives the screen the keys; a tap
  // raises a phone's keyboard.
  el.frame.addEventListener("click", () => {
    if (!selectionInScreen()) focusKeyboard();
  });

  // Paste: the text is typed into the program as keys, at the pace it takes them, each
  // character a press and a release, a line break (CR LF, LF or CR) an Enter. The program
  // takes it a piece at a time and types it itself.
  function paste(text) {
    if (!text) return;
    if (!state.running) return pasteIntoNextRun(text);
    const { paste: p } = state;
    p.text = p.text.slice(p.at) + text.normalize("NFC").replace(/\r\n?/g, "\n");
    p.at = 0;
    followScreen();
    wake();
  }
  function pasting() {
    return state.paste.at < state.paste.text.length;
  }
  // At most `most` UTF-16 units, never half of a surrogate pair.
  function takePastedText(most) {
    const p = state.paste;
    let end = Math.min(p.text.length, p.at + most);
    if (end < p.text.length && /[\uD800-\uDBFF]/.test(p.text[end - 1])) end--;
    const piece = p.text.slice(p.at, end);
    p.at = end;
    state.speech.entries += newlines(piece);
    return piece;
  }
  function stopPaste(untyped = "") {
    state.paste = { text: "", at: 0 };
    state.speech.entries -= newlines(untyped);
  }
  // Once the program has ended a paste runs it again, as Enter does, and is typed at its
  // prompt; a command line with a number would end that run before it took a key.
  function pasteIntoNextRun(text) {
    if (el.command.value.trim()) {
      setRunStatus("The program has ended, so the paste was not typed. Its command line names a number: " +
                   "empty the command line and press Enter or Start, then paste.");
      return;
    }
    startFromForm(text);
  }
  document.addEventListener("paste", (e) => {
    if (!(e.target instanceof Node) || !el.screen.contains(e.target)) return;
    e.preventDefault();
    el.keyboard.value = "";  // what a right click left there
    paste(e.clipboardData.getData("text/plain"));
  });
  // The context menu offers Paste over an editable element only, and Copy only for its
  // selected text: for a right click on the screen the keyboard's text area lies under the
  // pointer, holding the screen's selection.
  el.screen.addEventListener("mousedown", (e) => {
    if (e.button !== 2) return;
    e.preventDefault();  // the screen itself takes no focus: the focus stays on its keyboard
    const selected = selectedScreenText();
    el.keyboard.classList.add("under-pointer");
    el.keyboard.value = selected || "";
    focusKeyboard();
    if (selected) el.keyboard.select();
  });
  el.screen.addEventListener("contextmenu", () => {
    setTimeout(() => el.keyboard.classList.remove("under-pointer"));
  });
  document.addEventListener("copy", (e) => {
    const text = selectedScreenText();
    if (text) {
      e.preventDefault();
      e.clipboardData.setData("text/plain", text);
      window.getSelection().removeAllRanges();  // so the next Ctrl+C is a break again
    }
    if (e.target === el.keyboard) setTimeout(() => { el.keyboard.value = ""; });  // copied by then
  });

  // Buttons for keys, the focus left where it was: on a phone the keyboard stays up, or
  // stays down. The buttons for the keys a browser keeps send the focus back to the screen.
  for (const button of document.querySelectorAll("button[data-code]")) {
    for (const type of ["mousedown", "pointerdown"]) button.addEventListener(type, (e) => e.preventDefault());
    button.addEventListener("click", () => {
      allowSound();
      pressKey({ code: button.dataset.code, key: button.dataset.key, ctrl: "ctrl" in button.dataset, alt: false,
                 shift: false });
      if (!button.closest("#touch-keys")) focusKeyboard();
    });
  }
  $("fullscreen").addEventListener("click", async () => {
    try {
      await document.documentElement.requestFullscreen({ navigationUI: "hide" });
      if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
    } catch (error) {
      setRunStatus(`Full screen is not available here: ${error.message}`);
    }
    focusKeyboard();
  });

  // Paper: the printer and a batch run's standard output, kept as text. A long output is
  // kept whole for its download and drawn only by its last lines, as laying out megabytes
  // would stall the page.
  function download(text, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text.replace(/\n/g, "\r\n")], { type: "text/plain;charset=utf-8" }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
  function newlines(text) {
    let count = 0;
    for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) count++;
    return count;
  }
  function lastLines(count) {
    const { chunks } = state.output;
    let text = "";
    let found = 0;
    for (let i = chunks.length - 1; i >= 0 && found <= count; i--) {
      text = chunks[i] + text;
      found += newlines(chunks[i]);
    }
    if (found <= count) return text;
    let at = text.length;
    for (let n = 0; n <= count; n++) at = text.lastIndexOf("\n", at - 1);
    return text.slice(at + 1);
  }
  // With thousands separated: Intl would do, but its first call takes tens of milliseconds.
  function counted(n) {
    return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  }
  function drawOutput() {
    state.output.drawQueued = false;
    state.output.drawnAt = performance.now();
    const shown = state.running ? limits.outputWhileRunning : limits.outputShown;
    el.stdout.textContent = lastLines(shown);
    const cut = state.output.lines > shown;
    el.stdoutNote.textContent = cut
      ? `The last ${counted(shown)} of ${counted(state.output.lines)} lines; the download has them all.`
      : "";
    el.stdout.scrollTop = el.stdout.scrollHeight;
  }
  // While a batch runs its output is drawn a few times a second: more would only take
  // the time of the run.
  function queueOutputDraw() {
    const { output } = state;
    if (output.drawQueued) return;
    output.drawQueued = true;
    const wait = output.drawnAt + limits.outputDrawInterval - performance.now();
    setTimeout(() => requestAnimationFrame(drawOutput), Math.max(0, wait));
  }
  function outputText(text) {
    state.output.chunks.push(text);
    state.output.lines += newlines(text);
    queueOutputDraw();
  }
  function clearOutput() {
    state.output.chunks = [];
    state.output.lines = 0;
    drawOutput();
    state.output.drawnAt = -Infinity;  // the new run's first output is drawn at once
  }
  $("printer-download").addEventListener("click", () => download(el.printer.textContent, "printer.txt"));
  $("printer-clear").addEventListener("click", () => { el.printer.textContent = ""; });
  $("stdout-download").addEventListener("click", () => download(state.output.chunks.join(""), "output.txt"));

  // The text area outlives a reload of the page: kept as the page is left or hidden (a
  // phone may drop a hidden page), not as it is typed into, as reading and storing
  // megabytes takes a while.
  const storedInput = "velmorique.stdin";
  function keepInput() {
    try {
      sessionStorage.setItem(storedInput, el.stdin.value);
    } catch {
      // no storage here, or not room for it: the text area is only not kept
    }
  }
  try {
    const kept = sessionStorage.getItem(storedInput);
    if (kept !== null) el.stdin.value = kept;
  } catch {
    // no storage here
  }
  window.addEventListener("pagehide", keepInput);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") keepInput();
  });

  // Runs: one at a time. Asking for another while one waits for a key stops it first. The
  // run starts in a task of its own: taking a long input is work enough for one task.
  function askForRun(run) {
    state.wanted = run;
    if (state.running) {
      state.stopping = true;
      wake();
    } else if (state.runWaiter) {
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
      drawScreen();
      sayWhatCame();
      document.body.dataset.waiting = "yes";  // every key taken: tests wait for this
      return new Promise((resolve) => { state.keyWaiter = { resolve, pastedKeysCount }; });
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

  state.wanted = firstRun();
  showLayout(25, 80);
  focusKeyboard();
  createVelmorique({ page }).catch((error) => {
    setRunStatus(`The program could not start: ${error}`);
  });
  if ("serviceWorker" in navigator && location.protocol.startsWith("http"))
    window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}));
})();

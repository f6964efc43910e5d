// The keyboard: key events for the program while the screen has the focus, text typed
// without a key (input methods, phone keyboards), and the page's buttons for keys.

// Every event is queued for the program, which takes them when it asks.
// The program waits for a key, and the page has drawn all it showed: tests wait for this.
function showWaiting() {
  document.body.dataset.waiting = "yes";
}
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

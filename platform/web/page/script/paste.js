// Paste and copy: pasted text typed into the program, the context menu over the screen,
// and the screen's selection copied without its rows' trailing blanks.

// Paste: the text is typed into the program as keys, at the pace it takes them, each
// character a press and a release, a line break (CR LF, LF or CR) an Enter. The program
// takes it a piece at a time and types it itself.
function paste(text) {
  if (!text) return;
  if (!state.running) return pasteIntoNextRun(text);
  const { paste: p } = state;
  // A CR that ends a paste is a line break of its own, not half of one with the next paste's LF.
  const own = text.endsWith("\r") ? text.slice(0, -1) + "\n" : text;
  p.text = p.text.slice(p.at) + own.normalize("NFC");
  p.at = 0;
  followScreen();
  wake();
}
function pasting() {
  return state.paste.at < state.paste.text.length;
}
// At most `most` UTF-16 units, never half of a surrogate pair, its line breaks made LF.
// A piece is made at a time rather than the whole paste at once: a megabyte's line breaks
// take tens of milliseconds to replace, which would hold up the page in one task.
function takePastedText(most) {
  const p = state.paste;
  let end = Math.min(p.text.length, p.at + most);
  if (end < p.text.length && /[\uD800-\uDBFF]/.test(p.text[end - 1])) end--;
  if (p.text[end - 1] === "\r" && p.text[end] === "\n") end++;  // its CR LF one unit: still at most `most`
  const piece = p.text.slice(p.at, end).replace(/\r\n?/g, "\n");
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

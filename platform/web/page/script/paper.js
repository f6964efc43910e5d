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
// The panel keeps its end in view by itself (its CSS): asking for its height to scroll it
// would make the browser lay it out there and then, at the start and end of a run in the
// task that runs the program, rather than once in the next frame.
function drawOutput() {
  state.output.drawQueued = false;
  state.output.drawnAt = performance.now();
  const shown = state.running ? limits.outputWhileRunning : limits.outputShown;
  el.stdout.textContent = lastLines(shown);
  noteOutputLines(shown);
}
function noteOutputLines(shown) {
  const { output } = state;
  const note = output.lines > shown ? `The last ${counted(shown)} of ${counted(output.lines)} lines; the download has them all.` : "";
  if (el.stdoutNote.textContent !== note) el.stdoutNote.textContent = note;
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
function outputText(text, lines) {
  state.output.chunks.push(text);
  state.output.lines += lines;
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

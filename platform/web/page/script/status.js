// What the page says of the run: the screen reader's log and the status line with its
// indicators.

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

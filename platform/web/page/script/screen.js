// The screen: its rows and the scrollback above it, the cursor, drawing once a frame,
// scrolling and the window's fit, and the beep.

// The screen: rows of spans, one span a run of one attribute; rows scrolled off its top
// stay in the scrollback above it.
// The attribute byte's layout mirrors Attribute in platform/screen.h: foreground bits 0-3,
// background bits 4-6, blink bit 7.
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
  else if (state.keyWaiter) showWaiting();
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

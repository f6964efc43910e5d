// The page around the program: it draws what the program shows, queues the keyboard's
// events for it (typed, pasted, from its buttons or from an input method), and asks for
// runs: at load the one the query string names, later one with the command line field,
// the text area or a file as standard input. Everything the program or the user gives is
// put into the page as text, never as markup.
//
// Its scripts, one concern each, are joined at build time into page.js, in one scope
// (join_scripts.cmake); this one comes first: the page's elements, its limits, and
// `state`, what it keeps.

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

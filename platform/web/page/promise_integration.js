// JavaScript Promise Integration for the module that waits without Asyncify: emscripten
// 3.1.6 does not know it, so it is wired here, inside the module's factory (--pre-js),
// where emscripten's loader and the waits' JavaScript (js_host.cpp) are in scope. The
// imports that wait are wrapped in WebAssembly.Suspending before the module is made, and
// its entry in WebAssembly.promising: a wait then suspends the module's stack until the
// page's Promise settles, and the page's task ends there. The module comes compiled, from
// the page (Module.compiledModule, a Promise), which started it before this script loaded.
// (Written for the JavaScript that emscripten's optimizer parses: no spread, no
// destructuring.)
Module["instantiateWasm"] = (imports, receiveInstance) => {
  const waits = [js_wait_for_key, js_sleep, js_yield_to_page, js_wait_for_run];
  for (const module in imports) {
    const functions = imports[module];
    for (const name in functions) {
      if (waits.includes(functions[name])) functions[name] = new WebAssembly.Suspending(functions[name]);
    }
  }
  Module["compiledModule"].then((compiled) => WebAssembly.instantiate(compiled, imports)).then((instance) => {
    const exports = Object.assign({}, instance.exports);
    const run = WebAssembly.promising(instance.exports["main"]);
    // The program runs as long as the page does; a fault of the module ends it with the
    // page's own account of why.
    exports["main"] = () => {
      run().catch((error) => Module["page"].moduleFailed(error));
    };
    receiveInstance({ exports });
  }, readyPromiseReject);
  return {};
};

"""Writes the program's module into a classic script, as base64, for a page opened from disk,
which cannot fetch the module's own file.
    python3 embed_module.py velmorique-jspi.wasm velmorique-jspi-module.js"""
import base64
import sys

module, script = sys.argv[1:]
with open(module, "rb") as source:
    text = base64.b64encode(source.read()).decode("ascii")
with open(script, "w", encoding="ascii") as out:
    out.write(f'"use strict";\nvar velmoriqueJspiModule = "{text}";\n')

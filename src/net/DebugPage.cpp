// The built-in debug page: plain HTML and JavaScript, reading /var, /state and /layers once a second and posting
// Lua to /lua. Everything it shows is inserted as text, never as markup.
#include "net/DebugPage.h"

namespace velmora {

namespace {

// A raw string literal holding the whole page, so the markup and script can contain quotes and
// parentheses as they are. The script keeps the last /var answer in `variables` and renders it
// again on every keystroke in the filter box. Names are sorted, and a row stays when the
// lower-cased filter occurs in its lower-cased name or value, so "hp" keeps both a variable named
// "HP" and one whose value reads "hp=3". The counter then shows shown / total, for example "2 /
// 40".
constexpr std::string_view kPage = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Velmora debug</title>
<style>
body { font: 13px/1.4 sans-serif; margin: 0; background: #f4f4f4; color: #222; }
header { background: #333; color: #eee; padding: 6px 12px; display: flex; gap: 16px; align-items: center; }
header h1 { font-size: 15px; margin: 0; }
#status { font-size: 12px; color: #bbb; }
main { display: grid; grid-template-columns: 1fr 1fr; gap: 10px; padding: 10px; }
section { background: #fff; border: 1px solid #ccc; padding: 8px; overflow: auto; max-height: 45vh; }
h2 { font-size: 13px; margin: 0 0 6px; }
table { border-collapse: collapse; width: 100%; }
td { border-bottom: 1px solid #eee; padding: 1px 4px; vertical-align: top; font-family: monospace; word-break: break-all; }
td.name { width: 40%; color: #036; }
input[type=text], textarea { width: 100%; box-sizing: border-box; font-family: monospace; }
textarea { height: 8em; }
pre { background: #f8f8f8; margin: 4px 0 0; padding: 4px; white-space: pre-wrap; font-family: monospace; }
details { margin-left: 12px; }
summary { cursor: pointer; font-family: monospace; }
.props { margin-left: 14px; color: #555; font-family: monospace; }
</style>
</head>
<body>
<header><h1>Velmora debug</h1><span id="status">connecting</span></header>
<main>
<section id="position-section">
<h2>Script position</h2>
<div id="position">-</div>
<h2>Call stack</h2>
<ol id="callstack"></ol>
<h2>Image memory</h2>
<div id="memory">-</div>
</section>
<section id="variables-section">
<h2>Variables (<span id="variable-count">0</span>)</h2>
<input type="text" id="filter" placeholder="filter by name or value">
<table><tbody id="variables"></tbody></table>
</section>
<section id="layers-section">
<h2>Layers</h2>
<div id="layers"></div>
</section>
<section id="lua-section">
<h2>Lua console</h2>
<textarea id="lua-code" placeholder="Lua code"></textarea>
<input type="text" id="lua-function" placeholder="function to call afterwards (optional)">
<button id="lua-run">Run</button>
<pre id="lua-output"></pre>
</section>
</main>
<script>
"use strict";
var variables = {};
var openLayers = {};

function text(element, value) { element.textContent = value; }

function renderVariables() {
  var filter = document.getElementById("filter").value.toLowerCase();
  var body = document.getElementById("variables");
  var rows = document.createDocumentFragment();
  var names = Object.keys(variables).sort();
  var shown = 0;
  names.forEach(function (name) {
    var value = variables[name];
    if (filter && name.toLowerCase().indexOf(filter) < 0 && value.toLowerCase().indexOf(filter) < 0) return;
    var row = document.createElement("tr");
    row.className = "variable";
    var cellName = document.createElement("td");
    cellName.className = "name";
    text(cellName, name);
    var cellValue = document.createElement("td");
    cellValue.className = "value";
    text(cellValue, value);
    row.appendChild(cellName);
    row.appendChild(cellValue);
    rows.appendChild(row);
    shown++;
  });
  body.replaceChildren(rows);
  text(document.getElementById("variable-count"), shown + " / " + names.length);
}

function describe(position) { return position ? position.script + " (" + position.line + ")" : "-"; }

function renderState(state) {
  text(document.getElementById("position"), describe(state.position));
  var list = document.getElementById("callstack");
  var items = document.createDocumentFragment();
  state.callstack.forEach(function (entry) {
    var item = document.createElement("li");
    text(item, describe(entry));
    items.appendChild(item);
  });
  list.replaceChildren(items);
  var memory = state.memory;
  var lines = ["in use: " + memory.inUseBytes + " bytes in " + memory.inUse.length + " images",
               "cached: " + memory.cachedBytes + " bytes in " + memory.cached.length + " images",
               "glyph atlases: " + memory.glyphBytes + " bytes"];
  memory.inUse.forEach(function (s) { lines.push("  " + s.file + "  " + s.bytes); });
  var pre = document.createElement("pre");
  text(pre, lines.join("\n"));
  document.getElementById("memory").replaceChildren(pre);
}

function layerNode(layer, path) {
  var node = document.createElement("details");
  node.open = openLayers[path] !== false;
  node.addEventListener("toggle", function () { openLayers[path] = node.open; });
  var summary = document.createElement("summary");
  text(summary, layer.name === "" ? "(root)" : layer.name);
  node.appendChild(summary);
  var props = document.createElement("div");
  props.className = "props";
  text(props, Object.keys(layer.properties).map(function (k) { return k + "=" + layer.properties[k]; }).join("  "));
  node.appendChild(props);
  layer.children.forEach(function (child) { node.appendChild(layerNode(child, path + "/" + child.name)); });
  return node;
}

function getJson(url) {
  return fetch(url, { cache: "no-store" }).then(function (r) {
    if (!r.ok) throw new Error(url + ": " + r.status);
    return r.json();
  });
}

function refresh() {
  Promise.all([getJson("/var"), getJson("/state"), getJson("/layers")]).then(function (results) {
    variables = results[0];
    renderVariables();
    renderState(results[1]);
    document.getElementById("layers").replaceChildren(layerNode(results[2], ""));
    text(document.getElementById("status"), "updated " + new Date().toLocaleTimeString());
  }).catch(function (error) {
    text(document.getElementById("status"), "no answer: " + error.message);
  });
}

function runLua() {
  var name = document.getElementById("lua-function").value.trim();
  var url = name ? "/lua/" + encodeURIComponent(name) : "/lua";
  fetch(url, { method: "POST", body: document.getElementById("lua-code").value }).then(function (r) {
    return r.text();
  }).then(function (answer) {
    text(document.getElementById("lua-output"), answer === "" ? "(no answer)" : answer);
    refresh();
  }).catch(function (error) {
    text(document.getElementById("lua-output"), "failed: " + error.message);
  });
}

document.getElementById("filter").addEventListener("input", renderVariables);
document.getElementById("lua-run").addEventListener("click", runLua);
refresh();
setInterval(refresh, 1000);
</script>
</body>
</html>
)PAGE";

} // namespace

// Each second, and right after a Lua answer, the page fetches /var, /state and /layers together
// with caching off. A failed or non-2xx reply rejects the whole Promise.all, so nothing is redrawn
// and the status line shows the error. /state must carry memory.inUseBytes and cachedBytes beside
// the lists, and only in-use images are listed one per line. The layer tree is rebuilt each time.
// openLayers, keyed by slash-joined names like "/menu/ok", keeps a node closed once the user
// closes it; untouched nodes start open, and an empty name shows as "(root)".
std::string_view BuiltInDebugPage() {
    // The view refers to a static constant, so it stays valid for the whole run. The Lua console
    // posts the raw textarea text to /lua, or to /lua/NAME with the trimmed name percent-encoded,
    // and prints "(no answer)" for an empty reply.
    return kPage;
}

} // namespace velmora

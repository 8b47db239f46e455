// Calls into the page's registry script and the script itself.
#include "html/DomRegistry.h"

#include <chrono>
#include <string>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/Utf8.h"
#include "platform/MainContext.h"
#include "platform/WebView.h"

namespace {

// Holds the page's objects under numbers. Answers are texts: "n" nothing, "s" + text, "b0"/"b1",
// "d" + number, "h" + number + "," + kinds, "x" + error, "g" when the object is gone. The numbers of
// a document start at a place of their own, so that a number of an earlier document names nothing
// here. Messages carry the key that the program gives the document ("key:" + message); until it
// has come they wait. Events of the document arrive as "ev:" + name + ":" + the event's handle, and
// each frame of the document that finishes loading sends "frame:" + its address. The last
// context-menu event is kept apart for the view's question whether its menu may open.
const char registryScript[] = R"JS((function () {
  if (window.__kiv) return;
  const objects = new Map();
  let next = 1 + Math.floor(Math.random() * 0x40000000), current = null, menu = null, key = null, inFrame = false;
  const waiting = [];
  function kinds(o) {
    if (o instanceof Element) {
      const t = o.tagName;
      return 'e' + (t === 'INPUT' ? 'i' : t === 'SELECT' ? 's' : t === 'OPTION' ? 'o' : '');
    }
    if (o instanceof CSSStyleDeclaration) return 'y';
    if (o instanceof HTMLCollection || o instanceof HTMLAllCollection || o instanceof NodeList || Array.isArray(o))
      return 'c';
    if (o instanceof Event) return 'v';
    if (o instanceof Document) return 'd';
    if (o === window) return 'w';
    return '';
  }
  function out(v) {
    if (v === null || v === undefined) return 'n';
    switch (typeof v) {
      case 'string': return 's' + v;
      case 'boolean': return v ? 'b1' : 'b0';
      case 'number': return 'd' + String(v);
      case 'object': case 'function': {
        const id = next++;
        objects.set(id, v);
        return 'h' + id + ',' + kinds(v);
      }
    }
    return 's' + String(v);
  }
  // "a.b": the object that holds the last property of the path, and that property's name
  function walk(o, path) {
    const keys = String(path).split('.'), last = keys.pop();
    return [keys.reduce((x, k) => x[k], o), last];
  }
  function own(o, path) {
    const [t, k] = walk(o, path);
    if (!(k in t)) throw new TypeError(k + ' gibt es hier nicht');
    return [t, k];
  }
  function named(list, name) {
    return Array.prototype.filter.call(list, e => e.id === name || e.getAttribute('name') === name);
  }
  const ops = {
    get: (o, name) => o[name],
    set: (o, name, v) => { o[name] = v; },
    call: (o, name, ...args) => o[name](...args),
    prop: (o, path) => { const [t, k] = own(o, path); return t[k]; },
    assign: (o, path, v) => { const [t, k] = own(o, path); t[k] = v; },
    invoke: (o, path, ...args) => { const [t, k] = own(o, path); return t[k](...args); },
    all: o => o.getElementsByTagName('*'),
    unset: (o, name) => { const had = !!o[name]; o[name] = ''; return had; },
    item: (o, name, index) => typeof name === 'number' ? o[name] : named(o, name)[index],
    tags: (o, tag) => Array.prototype.filter.call(o, e => e.tagName.toLowerCase() === String(tag).toLowerCase()),
    byId: (d, id, index) => {
      if (index !== 0) return named(d.getElementsByTagName('*'), id)[index];
      // the first by id or by name without walking a long page
      const a = d.getElementById(id), b = d.getElementsByName(id)[0];
      if (!a || !b) return a || b;
      return a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_PRECEDING ? b : a;
    },
    exec: (w, code) => (0, eval)(code),
    event: () => window.event || current,
    menu: () => menu,
    write: (d, text, line) => { d.write(text); if (line) d.write('\n'); }
  };
  const handler = window.webkit.messageHandlers.kiv;
  const send = text => { try { handler.postMessage(key + ':' + text); } catch (e) {} };
  const post = text => {
    if (key !== null) send(text);
    else if (waiting.length < 100) waiting.push(text);
  };
  Object.defineProperty(window, '__kiv', { value: Object.freeze({
    c(releases, id, op, args) {
      for (const r of releases) objects.delete(r);
      const o = id === 0 ? document : id === -1 ? window : objects.get(id);
      if (o === undefined) return 'g';
      try {
        return out(ops[op](o, ...args.map(a => a !== null && typeof a === 'object' && typeof a.h === 'number'
                                              ? (a.h === 0 ? document : a.h === -1 ? window : objects.get(a.h)) : a)));
      } catch (e) {
        return 'x' + e;
      }
    },
    r(releases) { for (const r of releases) objects.delete(r); },
    k(given) { key = given; waiting.splice(0).forEach(send); }
  }) });
  for (const n of ['click', 'dblclick', 'dragstart', 'focusin', 'focusout', 'keydown', 'keypress', 'keyup',
                   'mousedown', 'mousemove', 'mouseout', 'mouseover', 'mouseup', 'wheel', 'selectstart',
                   'selectionchange', 'contextmenu', 'readystatechange']) {
    window.addEventListener(n, e => {
      current = e;
      // the context menu is asked for by the view itself, while the menu waits
      if (n === 'contextmenu') menu = e;
      else post('ev:' + n + ':' + out(e));
    }, true);
  }
  // Where the user's last input went: the document's own input events, or its window losing the
  // focus to one of its frames (a frame's script may hand the focus back, but makes no input here).
  // Each change is posted at once, so that it reaches the program before any navigation it precedes.
  const inputIn = frame => { if (frame !== inFrame) { inFrame = frame; post('in:' + (frame ? 1 : 0)); } };
  for (const n of ['mousedown', 'pointerdown', 'keydown', 'touchstart'])
    window.addEventListener(n, e => { if (e.isTrusted) inputIn(false); }, true);
  window.addEventListener('blur', e => {
    const a = document.activeElement;
    if (e.isTrusted && e.target === window &&
        (a instanceof HTMLIFrameElement || a instanceof HTMLFrameElement || a instanceof HTMLObjectElement))
      inputIn(true);
  }, true);
  // A frame's load event reaches its element in this document, wherever the frame came from.
  document.addEventListener('load', e => {
    const f = e.target;
    if (!(f instanceof HTMLIFrameElement || f instanceof HTMLFrameElement)) return;
    let address;
    try { address = f.contentWindow.location.href; } catch (error) { address = f.src; }
    post('frame:' + address);
  }, true);
})();)JS";

constexpr int flushAfter = 256;

}  // namespace

int DomValue::toInt() const
{
    if (type == 'b')
        return text == "1" ? -1 : 0;
    return static_cast<int>(text.toDouble());
}

const char* DomRegistry::script()
{
    return registryScript;
}

SString DomRegistry::pageText(const SString& text)
{
    if (utf8::isValid(text.getBuffer(), text.getLength()))
        return text;
    std::string repaired = utf8::repaired(text.getBuffer(), text.getLength());
    return SString::fromBytes(repaired.data(), static_cast<int>(repaired.size()));
}

SString DomRegistry::quote(const SString& raw)
{
    SString text = pageText(raw);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.getBuffer());
    const int length = text.getLength();
    // Pages written into the output pane run to megabytes: runs that need no escape go in whole.
    std::string quoted;
    quoted.reserve(static_cast<size_t>(length) + length / 8 + 2);
    quoted += '"';
    int run = 0;
    for (int i = 0; i < length; ++i) {
        unsigned char c = bytes[i];
        bool lineEnd = c == 0xE2 && i + 2 < length && bytes[i + 1] == 0x80 && (bytes[i + 2] | 1) == 0xA9;
        if (c != '"' && c != '\\' && c >= 0x20 && c != 0x7F && c != '<' && c != '>' && !lineEnd)
            continue;
        quoted.append(text.getBuffer() + run, static_cast<size_t>(i - run));
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (lineEnd) {
            // U+2028 and U+2029 end a line in older script parsers
            quoted += bytes[i + 2] == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            // a control character, or an angle bracket, which then never closes a script element the
            // text may land in
            const char hex[] = "0123456789abcdef";
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            quoted.append(escape, sizeof escape);
        }
        run = i + 1;
    }
    quoted.append(text.getBuffer() + run, static_cast<size_t>(length - run));
    quoted += '"';
    return SString::fromBytes(quoted.data(), static_cast<int>(quoted.size()));
}

SString DomRegistry::literal(const SVariant& value)
{
    switch (value.getKind()) {
    case SVariant::Kind::Empty:
        return "null";
    case SVariant::Kind::Bool:
        return SVariant(value).toBool() ? "true" : "false";
    case SVariant::Kind::Int:
    case SVariant::Kind::Int64:
    case SVariant::Kind::Double:
        return value.toString();
    default:
        return quote(value.toString());
    }
}

SString DomRegistry::literal(const SDispatch& object)
{
    SString text;
    text.format("{\"h\":%d}", object.getId());
    return text;
}

void DomRegistry::newDocument()
{
    ++generation;
    committed = true;
    releases.clear();  // the old document's registry is gone with it
}

SDispatch DomRegistry::handleFrom(const SString& encoded)
{
    DomValue value;
    parse(std::string(encoded.getBuffer(), encoded.getLength()), value, generation);
    return value.object;
}

bool DomRegistry::waitForDocument()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!committed && Clock::now() < end)
        platform::waitForEvents(
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()) + 1);
    return committed;
}

HRESULT DomRegistry::call(const SDispatch& target, const char* op, const SString& arguments, DomValue& value)
{
    if (!waitForDocument()) {
        debug.print("DomRegistry::call(..) die Seite hat kein Dokument");
        return E_FAIL;
    }
    SString list;
    for (int id : releases)
        list.appendFormat(list.isEmpty() ? "%d" : ",%d", id);
    SString code;
    code.format("window.__kiv ? __kiv.c([%s],%d,\"%s\",[", list.getBuffer(), target.getId(), op);
    code += arguments;
    code += "]) : \"u\"";
    std::string script(code.getBuffer(), code.getLength()), answer, error;
    unsigned sentTo = generation;
    bool ok = view.evaluate(script, answer, error, timeoutMs);
    if (ok && answer == "u") {
        // a document the user script did not reach (an engine's own blank page)
        view.evaluate(registryScript, answer, error, timeoutMs);
        ok = view.evaluate(script, answer, error, timeoutMs);
    }
    if (!ok) {
        debug.print(SString("DomRegistry::call(..) ") + op + ": " + error.c_str());
        return E_FAIL;
    }
    releases.clear();
    if (answer == "g")
        return S_FALSE;
    if (!answer.empty() && answer[0] == 'x') {
        debug.print(SString("DomRegistry::call(..) ") + op + ": " + SString(answer.c_str() + 1));
        return E_FAIL;
    }
    // an object in the answer belongs to the document asked, also when another one has committed
    // meanwhile: its handle is stale then
    parse(answer, value, sentTo);
    return S_OK;
}

void DomRegistry::parse(const std::string& answer, DomValue& value, unsigned ofGeneration)
{
    value.type = answer.empty() ? 'n' : answer[0];
    value.text = SString::fromBytes(answer.data() + (answer.empty() ? 0 : 1),
                                    static_cast<int>(answer.empty() ? 0 : answer.size() - 1));
    value.object.reset();
    if (value.type == 'h') {
        int comma = value.text.find(',');
        value.object =
            SDispatch(shared_from_this(), value.text.left(comma).toInt(), ofGeneration, value.text.mid(comma + 1));
    }
}

void DomRegistry::release(int id, unsigned ofGeneration)
{
    if (ofGeneration != generation)
        return;
    releases.push_back(id);
    if (releases.size() < flushAfter)
        return;
    SString code = "window.__kiv && __kiv.r([";
    for (size_t i = 0; i < releases.size(); ++i)
        code.appendFormat(i ? ",%d" : "%d", releases[i]);
    code += "])";
    view.run(std::string(code.getBuffer(), code.getLength()));
    releases.clear();
}

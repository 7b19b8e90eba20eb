import { EditorState, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';

// The first key typed into an editor runs, for the first time in the page, everything that turns
// a key into a new line on screen: reading the typed text back from the page, the incremental
// parse, decorations, plugins. The engine compiles each of those functions then, so that first key
// takes several times as long as the next ones. The same happens once, in an idle moment after
// the first editable editor appears, in a throwaway editor of the same make that nobody sees: it
// is built, gets one character the way the browser puts a typed one there, and is gone again
// by the end of the next idle turn. No event is sent, so no handler of the page sees anything.

const SAMPLE = '{\n  "id": 1,\n  "url": "{{baseUrl}}/users/{{id}}",\n  "name": "text"\n}';

let done = false;
let finished = () => {};
const warmedUp = new Promise<void>((resolve) => (finished = resolve));

/** Settles once the warm-up is over (or skipped); for the journeys. */
export function typingWarmedUp(): Promise<void> {
  return warmedUp;
}

/** No warm-up in this page: a benchmark measuring a cold first key asks for that. */
export function skipTypingWarmUp(): void {
  done = true;
  finished();
}

function whenIdle(run: () => void): void {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run, { timeout: 2000 });
  else setTimeout(run, 300);
}

/**
 * Once per page: a throwaway editor built from `extensions()` (the caller's own, without anything
 * that reports to the page) takes one typed character, then goes. Building it and typing into it
 * are two idle turns, not one: each compiles half of what the first key needs, so neither holds
 * the page for long.
 */
export function warmUpTyping(extensions: () => Extension): void {
  if (done || typeof document === 'undefined') return;
  done = true;
  whenIdle(() => {
    let view: EditorView | null = null;
    try {
      view = build(extensions());
    } catch {
      finished();
      return;
    }
    const built = view;
    whenIdle(() => void typeOnce(built).finally(finished));
  });
}

function build(extensions: Extension): EditorView {
  const box = document.createElement('div');
  box.setAttribute('aria-hidden', 'true');
  box.inert = true;
  // Laid out (the editor measures its lines) but off screen and never painted.
  box.style.cssText =
    'position:fixed;left:-10000px;top:0;width:400px;height:160px;overflow:hidden;visibility:hidden;pointer-events:none;contain:strict';
  document.body.append(box);
  try {
    return new EditorView({
      parent: box,
      state: EditorState.create({
        doc: SAMPLE,
        extensions,
        selection: { anchor: SAMPLE.indexOf('text') + 4 },
      }),
    });
  } finally {
    // Off the page until its second turn, so nothing looking for the page's editors finds it.
    box.remove();
  }
}

async function typeOnce(view: EditorView): Promise<void> {
  const box = view.dom.parentElement;
  if (box) document.body.append(box);
  try {
    // The last text of the "name" line, as a typed character changes it.
    const line = view.contentDOM.querySelectorAll('.cm-line')[3];
    const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
    let text: Text | null = null;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if ((node as Text).data.includes('text')) text = node as Text;
    }
    if (text) {
      text.insertData(text.data.indexOf('text') + 4, 'x');
      // The editor's mutation observer reads the change in the microtask queued by it.
      await Promise.resolve();
    }
  } finally {
    view.destroy();
    box?.remove();
  }
}

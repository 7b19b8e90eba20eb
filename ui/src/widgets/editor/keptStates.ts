import type { EditorState, Text } from '@codemirror/state';

/**
 * Editor states kept while their editor is not shown, by a key its owner chooses (a request
 * tab's body): coming back to a large body then finds it parsed and highlighted instead of
 * parsing megabytes again, and its undo history and selection survive.
 */
const kept = new Map<string, { state: EditorState; value: string | Text }>();

// Bounds in case an owner never forgets its keys, and on memory: beyond this much text held by
// the states alone, the states least recently hidden go first.
const MAX_KEPT = 64;
export const MAX_KEPT_CHARS = 16 * 1024 * 1024;

/**
 * What each line of a text costs, counted in characters, when the text's characters are those of
 * the string it was made from: a line is then a slice of that string (a text of one line is the
 * string itself), and only the slice and its place in the line tree are the editor's own.
 */
export const SHARED_LINE_CHARS = 32;

// Texts built from a string that something else keeps (the draft the editor shows) and not
// changed since; an edit makes a new text, which holds its characters itself.
const sharedTexts = new WeakSet<Text>();

/**
 * Marks `doc` as made from a string its owner keeps anyway: a state kept with it unchanged is
 * then charged for its lines, not for characters the owner holds in any case.
 */
export function markSharedText(doc: Text): void {
  sharedTexts.add(doc);
}

/** What a state adds to memory beside its owner's own value, in characters. */
export function keptCost(state: EditorState): number {
  const doc = state.doc;
  return sharedTexts.has(doc) ? doc.lines * SHARED_LINE_CHARS : doc.length;
}

export function keepEditorState(key: string, state: EditorState, value: string | Text): void {
  kept.delete(key);
  kept.set(key, { state, value });
  let chars = 0;
  for (const entry of kept.values()) chars += keptCost(entry.state);
  for (const [oldest, entry] of kept) {
    if (kept.size <= 1 || (kept.size <= MAX_KEPT && chars <= MAX_KEPT_CHARS)) break;
    chars -= keptCost(entry.state);
    kept.delete(oldest);
  }
}

/** The state kept under `key`, when it still holds `value` (else it is dropped). */
export function takeEditorState(key: string, value: string | Text): EditorState | null {
  const entry = kept.get(key);
  if (!entry) return null;
  kept.delete(key);
  return entry.value === value ? entry.state : null;
}

/** Drops the kept states whose key `keep` refuses. */
export function forgetEditorStates(keep: (key: string) => boolean): void {
  for (const key of [...kept.keys()]) if (!keep(key)) kept.delete(key);
}

export function keptEditorStateCount(): number {
  return kept.size;
}

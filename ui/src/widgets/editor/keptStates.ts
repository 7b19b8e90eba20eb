import type { EditorState, Text } from '@codemirror/state';

/**
 * Editor states kept while their editor is not shown, by a key its owner chooses (a request
 * tab's body): coming back to a large body then finds it parsed and highlighted instead of
 * parsing megabytes again, and its undo history and selection survive.
 */
const kept = new Map<string, { state: EditorState; value: string | Text }>();

// Bounds in case an owner never forgets its keys, and on memory: a parsed state costs a few
// times its text, so beyond this much text the states least recently hidden go first.
const MAX_KEPT = 64;
export const MAX_KEPT_CHARS = 16 * 1024 * 1024;

export function keepEditorState(key: string, state: EditorState, value: string | Text): void {
  kept.delete(key);
  kept.set(key, { state, value });
  let chars = 0;
  for (const entry of kept.values()) chars += entry.state.doc.length;
  for (const [oldest, entry] of kept) {
    if (kept.size <= 1 || (kept.size <= MAX_KEPT && chars <= MAX_KEPT_CHARS)) break;
    chars -= entry.state.doc.length;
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

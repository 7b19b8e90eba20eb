import { EditorState, type Extension } from '@codemirror/state';
import { t } from '../../i18n';

// Texts the editor component shows itself: search panel, go-to-line, folding, completion list.
const PHRASES = [
  'Find',
  'Replace',
  'next',
  'previous',
  'all',
  'match case',
  'regexp',
  'by word',
  'replace',
  'replace all',
  'close',
  'Go to line',
  'go',
  'Fold line',
  'Unfold line',
  'folded code',
  'unfold',
  'Completions',
  'Control character',
];

/** The component's own texts in the current language; the view tree is rebuilt when it changes. */
export function editorPhrases(): Extension {
  const map: Record<string, string> = {};
  for (const p of PHRASES) map[p] = t(p);
  return EditorState.phrases.of(map);
}

// Typing into a large body: our code editor (variables, theme, change reporting through React)
// against the stock CodeMirror editor with the same built-in features and none of ours.
import { useLayoutEffect, useRef, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { EditorState } from '@codemirror/state';
import {
  EditorView,
  drawSelection,
  dropCursor,
  highlightActiveLineGutter,
  highlightSpecialChars,
  keymap,
  lineNumbers,
  rectangularSelection,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import {
  bracketMatching,
  codeFolding,
  defaultHighlightStyle,
  foldGutter,
  foldKeymap,
  indentOnInput,
  syntaxHighlighting,
  syntaxParserRunning,
  syntaxTreeAvailable,
} from '@codemirror/language';
import { highlightSelectionMatches, search, searchKeymap } from '@codemirror/search';
import {
  autocompletion,
  closeBrackets,
  closeBracketsKeymap,
  completionKeymap,
} from '@codemirror/autocomplete';
import { json } from '@codemirror/lang-json';
import { createScope } from './logic/scope';
import { CodeEditor } from './widgets/CodeEditor';
import { skipTypingWarmUp } from './widgets/editor/warmUp';
import './styles/index.css';

const params = new URLSearchParams(location.search);
const mode = params.get('mode') === 'bare' ? 'bare' : 'ours';
const targetBytes = Number(params.get('bytes') ?? 3 * 1024 * 1024);
const references = Number(params.get('refs') ?? 2000);
// ?shape=line: the whole body on one line, the way a minified body is pasted or imported.
const oneLine = params.get('shape') === 'line';

/** A JSON array of records; `references` of its values are {{variable}} references. */
function bigJson(): string {
  const lines = ['['];
  let size = 2;
  let i = 0;
  let refs = 0;
  // Spread the references evenly over the whole text.
  const perRecord = references / Math.max(1, Math.floor(targetBytes / 190));
  let owed = 0;
  while (size < targetBytes) {
    owed += perRecord;
    let value = `"user-${i}@example.test"`;
    if (owed >= 1 && refs < references) {
      value =
        refs % 3 === 0
          ? '"{{baseUrl}}/users"'
          : refs % 3 === 1
            ? '"{{missing' + (refs % 7) + '}}"'
            : '"{{$guid}}"';
      owed -= 1;
      refs++;
    }
    const record = `${oneLine ? '' : '  '}{"id": ${i}, "name": "Person ${i}", "email": ${value}, "active": ${i % 2 === 0}, "score": ${(i * 7) % 1000}.5},`;
    lines.push(record);
    size += record.length + 1;
    i++;
  }
  if (oneLine) return `${lines.join('')}{"id": -1}]`;
  lines.push('  {"id": -1}', ']');
  return lines.join('\n');
}

const text = bigJson();
const scope = createScope([
  {
    source: 'environment',
    name: 'Development',
    variables: [{ key: 'baseUrl', value: 'https://api.example.test', enabled: true }],
  },
]);

function Ours() {
  const [value, setValue] = useState(text);
  (window as unknown as { __benchLength: () => number }).__benchLength = () => value.length;
  return (
    <div style={{ height: '100vh' }}>
      <CodeEditor value={value} onChange={setValue} language="json" scope={scope} label="Body" />
    </div>
  );
}

function mountBare(root: HTMLElement) {
  root.style.height = '100vh';
  new EditorView({
    parent: root,
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(),
        highlightActiveLineGutter(),
        codeFolding(),
        foldGutter(),
        highlightSpecialChars(),
        history(),
        drawSelection(),
        dropCursor(),
        rectangularSelection(),
        EditorState.tabSize.of(2),
        bracketMatching(),
        highlightSelectionMatches(),
        search({ top: true }),
        closeBrackets(),
        autocompletion(),
        indentOnInput(),
        keymap.of([
          ...closeBracketsKeymap,
          ...completionKeymap,
          ...foldKeymap,
          ...searchKeymap,
          ...historyKeymap,
          ...defaultKeymap,
        ]),
        json(),
        syntaxHighlighting(defaultHighlightStyle),
        EditorView.theme({ '&': { height: '100%' }, '.cm-scroller': { fontFamily: 'monospace' } }),
      ],
    }),
  });
}

// The bench reaches the editor through these: a caret put anywhere, and whether the parser is done.
const benchView = () =>
  EditorView.findFromDOM(document.querySelector('.cm-editor') as HTMLElement)!;
(window as unknown as { __benchEditor: unknown }).__benchEditor = {
  view: benchView,
  setCaret(pos: number) {
    const view = benchView();
    view.dispatch({ selection: { anchor: pos }, scrollIntoView: true });
    view.focus();
  },
  parsed() {
    const view = benchView();
    return !syntaxParserRunning(view) && syntaxTreeAvailable(view.state, view.state.doc.length);
  },
  stopped: () => !syntaxParserRunning(benchView()),
};

const root = document.getElementById('root')!;
const info = { mode, bytes: text.length, references: (text.match(/\{\{/g) ?? []).length };
(window as unknown as { __benchInfo: typeof info }).__benchInfo = info;
// ?warm=0: our editor without its one-off warm-up, for a look at a cold first key.
if (params.get('warm') === '0') skipTypingWarmUp();
// ?root=react: the stock editor mounted by a React root, whose listeners see every key too.
if (mode === 'bare' && params.get('root') === 'react') {
  const Bare = () => {
    const ref = useRef<HTMLDivElement>(null);
    useLayoutEffect(() => mountBare(ref.current!), []);
    return <div ref={ref} />;
  };
  createRoot(root).render(<Bare />);
} else if (mode === 'bare') mountBare(root);
else createRoot(root).render(<Ours />);

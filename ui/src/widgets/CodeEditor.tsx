import { useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import {
  Compartment,
  EditorState,
  StateEffect,
  type Extension,
  type Text,
} from '@codemirror/state';
import {
  EditorView,
  drawSelection,
  dropCursor,
  highlightActiveLineGutter,
  highlightSpecialChars,
  keymap,
  lineNumbers as lineNumberGutter,
  placeholder as placeholderText,
  rectangularSelection,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import {
  bracketMatching,
  codeFolding,
  foldGutter,
  foldKeymap,
  indentOnInput,
  indentUnit,
} from '@codemirror/language';
import { highlightSelectionMatches, search, searchKeymap } from '@codemirror/search';
import { closeBrackets, closeBracketsKeymap, completionKeymap } from '@codemirror/autocomplete';
import type { Scope } from '../logic/scope';
import { languageSupport } from './editor/languages';
import { editorPhrases } from './editor/phrases';
import { editorTheme } from './editor/theme';
import { variables } from './editor/variables';
import { completion } from './editor/completion';
import { ChangeReporter, replaceValue, TailAppender, useVariables } from './editor/sync';
import { keepEditorState, markSharedText, takeEditorState } from './editor/keptStates';
import { warmUpTyping } from './editor/warmUp';
import { rememberTextSizes, startFromKnownTextSizes } from './editor/textSizes';
import { useDefineVariable } from './defineVariable';
import { nextTask } from '../logic/nextTask';
import './widgets.css';

export interface CodeEditorProps {
  /** Text, or a line tree already built (a read-only view of a large body takes that as it is). */
  value: string | Text;
  /**
   * Read-only: the new value is the one shown with more at its end (a body still arriving), so
   * only the rest is added and nothing on screen moves.
   */
  extendsShown?: boolean;
  onChange?: (value: string) => void;
  /** "json", "xml", "html" or "javascript"; anything else is plain text. */
  language?: string | null;
  readOnly?: boolean;
  /** Soft-wrap long lines. */
  wrap?: boolean;
  /** Line numbers with the active line's number highlighted; on by default. */
  lineNumbers?: boolean;
  /** Fold markers ▾ / ▸; on by default. */
  fold?: boolean;
  /** Enables {{variable}} marks, their tooltip and completion. */
  scope?: Scope | null;
  placeholder?: string;
  /** Accessible name of the text area. */
  label?: string;
  /** The tooltip's "Define…" action; defaults to the one the surrounding view provides. */
  onDefineVariable?: ((name: string) => void) | null;
  className?: string;
  autoFocus?: boolean;
  /**
   * Keeps the editor's state under this key while it is not shown, so showing the same text
   * again needs no new parse (see keptStates).
   */
  stateKey?: string;
  /**
   * Builds the editor a turn after the view around it, whatever the text's length: for a text
   * that arrives in parts, whose view is shown in the same task as its first part.
   */
  mountLater?: boolean;
  /** Style of the box around the editor, e.g. custom properties its class reads. */
  style?: CSSProperties;
}

// ⌘↵ / Ctrl↵ sends the request from anywhere, so the editor does not take it for itself.
const editingKeys = defaultKeymap.filter((b) => b.key !== 'Mod-Enter');

function foldMarker(open: boolean): HTMLElement {
  const span = document.createElement('span');
  span.className = 'cm-fold-marker';
  span.textContent = open ? '▾' : '▸';
  return span;
}

const numbers = (on: boolean): Extension =>
  on ? [lineNumberGutter(), highlightActiveLineGutter()] : [];
const folding = (on: boolean): Extension =>
  on ? [codeFolding(), foldGutter({ markerDOM: foldMarker }), keymap.of(foldKeymap)] : [];
const wrapping = (on: boolean): Extension => (on ? EditorView.lineWrapping : []);
const editability = (readOnly: boolean): Extension =>
  readOnly
    ? EditorState.readOnly.of(true)
    : [
        closeBrackets(),
        completion(),
        indentOnInput(),
        keymap.of([...closeBracketsKeymap, ...completionKeymap]),
      ];
const placeholding = (text: string | undefined): Extension => (text ? placeholderText(text) : []);

/**
 * An editable text this long gets its editor a turn after the view around it is shown: building
 * a large editor (its lines, its first layout) in the same task as a switch of tabs or panels
 * would hold the page for longer than a frame should take.
 */
export const DEFERRED_EDITOR_CHARS = 256 * 1024;

const editorClasses = (readOnly: boolean, className?: string) =>
  ['qd-code', readOnly ? 'is-readonly' : '', className ?? ''].filter(Boolean).join(' ');

/** The multi-line editor every body, script and read-only code view is built on. */
export function CodeEditor(props: CodeEditorProps) {
  const deferred =
    props.mountLater === true ||
    (!props.readOnly &&
      typeof props.value === 'string' &&
      props.value.length > DEFERRED_EDITOR_CHARS);
  const [shown, setShown] = useState(!deferred);
  useEffect(() => {
    if (shown) return;
    let live = true;
    void nextTask().then(() => {
      if (live) setShown(true);
    });
    return () => {
      live = false;
    };
  }, [shown]);
  if (!shown) {
    // Holds the editor's place, so nothing moves when it comes.
    return (
      <div
        className={editorClasses(props.readOnly ?? false, props.className)}
        style={props.style}
        aria-busy="true"
      />
    );
  }
  return <EditorHost {...props} />;
}

/**
 * Puts a large editor on the page so that no task holds both of its costly first steps: the
 * browser lays its lines out in a frame after the editor's own first look (taken while it was not
 * on the page yet, so it finds nothing to measure), and the editor measures them and corrects what
 * it drew before knowing its font's size in the task that tells it it came into view. It is not
 * seen until then: its line numbers and caret follow that measure. (Transparent rather than
 * hidden: showing it again then restyles its box alone, not every element of its lines.) Returns
 * the undo for an editor that goes before it is shown.
 */
function stageIn(view: EditorView, host: HTMLElement): () => void {
  let observer: IntersectionObserver | null = null;
  const reveal = () => {
    observer?.disconnect();
    observer = null;
    host.style.opacity = '';
  };
  host.style.opacity = '0';
  // The editor asked for its first look at its creation; this frame comes after it.
  const frame = requestAnimationFrame(() => {
    host.append(view.dom);
    observer = new IntersectionObserver(reveal);
    observer.observe(view.dom);
  });
  return () => {
    cancelAnimationFrame(frame);
    reveal();
  };
}

function EditorHost(props: CodeEditorProps) {
  const {
    value,
    language,
    readOnly = false,
    wrap = false,
    lineNumbers = true,
    fold = true,
    scope,
    placeholder,
    label,
    className,
    autoFocus,
    stateKey,
    extendsShown = false,
  } = props;
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  const lastValue = useRef(value);
  const onChange = useRef(props.onChange);
  onChange.current = props.onChange;
  const reporter = useMemo(() => new ChangeReporter(lastValue, onChange), []);
  const appender = useMemo(() => new TailAppender(() => view.current), []);
  const parts = useMemo(
    () => ({
      language: new Compartment(),
      wrap: new Compartment(),
      numbers: new Compartment(),
      fold: new Compartment(),
      editable: new Compartment(),
      placeholder: new Compartment(),
      variables: new Compartment(),
      label: new Compartment(),
    }),
    [],
  );
  const contextDefine = useDefineVariable();
  const define = props.onDefineVariable === undefined ? contextDefine : props.onDefineVariable;
  const variableExtension = useVariables(view, parts.variables, scope, define);

  useLayoutEffect(() => {
    const own: Extension = [
      parts.numbers.of(numbers(lineNumbers)),
      parts.fold.of(folding(fold)),
      highlightSpecialChars(),
      history(),
      drawSelection(),
      dropCursor(),
      rectangularSelection(),
      EditorState.allowMultipleSelections.of(true),
      EditorState.tabSize.of(2),
      indentUnit.of('  '),
      bracketMatching(),
      highlightSelectionMatches(),
      search({ top: true }),
      parts.editable.of(editability(readOnly)),
      keymap.of([...searchKeymap, ...historyKeymap, ...editingKeys, indentWithTab]),
      parts.language.of(languageSupport(language)),
      parts.wrap.of(wrapping(wrap)),
      parts.placeholder.of(placeholding(placeholder)),
      parts.variables.of(variableExtension()),
      variables(),
      parts.label.of(label ? EditorView.contentAttributes.of({ 'aria-label': label }) : []),
      EditorView.contentAttributes.of({
        spellcheck: 'false',
        autocorrect: 'off',
        autocapitalize: 'off',
      }),
      editorPhrases(),
      editorTheme(),
    ];
    const extensions = [own, reporter.extension];
    // A kept state takes this editor's extensions; its syntax tree stays, the language being the
    // same.
    const kept = stateKey ? takeEditorState(stateKey, lastValue.current) : null;
    const state = kept
      ? kept.update({ effects: StateEffect.reconfigure.of(extensions) }).state
      : EditorState.create({ doc: lastValue.current, extensions });
    // A text made from the owner's string shares its characters, so keeping it costs little.
    if (!kept && typeof lastValue.current === 'string') markSharedText(state.doc);
    const staged =
      !readOnly && !autoFocus && typeof value === 'string' && value.length > DEFERRED_EDITOR_CHARS;
    const v = new EditorView({ state, parent: staged ? undefined : host.current! });
    if (staged) startFromKnownTextSizes(v);
    view.current = v;
    const unstage = staged ? stageIn(v, host.current!) : null;
    if (autoFocus) v.focus();
    if (!readOnly) {
      // A reporter of its own that tells nobody, so the warm-up's edit reaches no handler.
      warmUpTyping(() => [
        own,
        new ChangeReporter({ current: '' }, { current: undefined }).extension,
      ]);
    }
    return () => {
      unstage?.();
      reporter.flush();
      // A text still being added to is not the value it is kept under.
      if (stateKey && !appender.pending) keepEditorState(stateKey, v.state, lastValue.current);
      appender.cancel(true);
      rememberTextSizes(v);
      v.destroy();
      view.current = null;
    };
    // The editor is created once; every property is applied by the effects below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const reconfigure = (compartment: Compartment, extension: Extension) =>
    view.current?.dispatch({ effects: compartment.reconfigure(extension) });

  const applied = useRef({ language, wrap, lineNumbers, fold, readOnly, placeholder, label });
  useEffect(() => {
    const a = applied.current;
    if (a.language !== language) reconfigure(parts.language, languageSupport(language));
    if (a.wrap !== wrap) reconfigure(parts.wrap, wrapping(wrap));
    if (a.lineNumbers !== lineNumbers) reconfigure(parts.numbers, numbers(lineNumbers));
    if (a.fold !== fold) reconfigure(parts.fold, folding(fold));
    if (a.readOnly !== readOnly) reconfigure(parts.editable, editability(readOnly));
    if (a.placeholder !== placeholder) reconfigure(parts.placeholder, placeholding(placeholder));
    if (a.label !== label)
      reconfigure(
        parts.label,
        label ? EditorView.contentAttributes.of({ 'aria-label': label }) : [],
      );
    applied.current = { language, wrap, lineNumbers, fold, readOnly, placeholder, label };
  });

  useEffect(() => {
    const v = view.current;
    if (!v || value === lastValue.current) return;
    reporter.drop();
    lastValue.current = value;
    if (readOnly && extendsShown) {
      appender.append(value);
    } else {
      appender.cancel();
      replaceValue(v, value, readOnly);
    }
  }, [value, readOnly, extendsShown]);

  return <div className={editorClasses(readOnly, className)} style={props.style} ref={host} />;
}

import { useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { Compartment, EditorState, Prec, type Extension } from '@codemirror/state';
import {
  EditorView,
  drawSelection,
  keymap,
  placeholder as placeholderText,
} from '@codemirror/view';
import { history, historyKeymap, standardKeymap } from '@codemirror/commands';
import { completionKeymap } from '@codemirror/autocomplete';
import type { Scope } from '../logic/scope';
import { joinLines as joinText } from '../logic/variableHints';
import { editorPhrases } from './editor/phrases';
import { editorTheme } from './editor/theme';
import { variables } from './editor/variables';
import { completion, wordCompletions } from './editor/completion';
import { joinLines, secretMask } from './editor/singleLine';
import { ChangeReporter, replaceValue, useVariables } from './editor/sync';
import { useDefineVariable } from './defineVariable';
import './widgets.css';

export interface VariableInputProps {
  value: string;
  onChange?: (value: string) => void;
  /** Enables {{variable}} marks, their tooltip and completion. */
  scope?: Scope | null;
  /** Plain words completed for the word before the caret, such as header names. */
  completions?: readonly string[];
  placeholder?: string;
  /** Accessible name; the placeholder when not given. */
  label?: string;
  readOnly?: boolean;
  /** Draws each character as a disc while the text stays editable. */
  secret?: boolean;
  autoFocus?: boolean;
  /** Each new non-zero value focuses the field and selects all of its text. */
  focusKey?: number;
  onEnter?: () => void;
  /** Gets the clipboard's plain text first; returning true cancels the paste. */
  onPaste?: (text: string) => boolean | void;
  onFocus?: () => void;
  onBlur?: () => void;
  onDefineVariable?: ((name: string) => void) | null;
  className?: string;
}

// Enter belongs to the field's owner (send, save); the line never breaks.
const lineKeys = standardKeymap.filter((b) => b.key !== 'Enter' && b.key !== 'Mod-Enter');

const noWords: readonly string[] = [];

/** A one-line editor that knows {{variables}}: URL field, table cells, auth fields. */
export function VariableInput(props: VariableInputProps) {
  const {
    value,
    scope,
    placeholder,
    readOnly = false,
    secret = false,
    autoFocus,
    focusKey,
  } = props;
  const completions = props.completions ?? noWords;
  const label = props.label ?? placeholder;
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  const lastValue = useRef(value);
  const onChange = useRef(props.onChange);
  onChange.current = props.onChange;
  const reporter = useMemo(() => new ChangeReporter(lastValue, onChange), []);
  const callbacks = useRef(props);
  callbacks.current = props;
  const parts = useMemo(
    () => ({
      variables: new Compartment(),
      words: new Compartment(),
      readOnly: new Compartment(),
      secret: new Compartment(),
      placeholder: new Compartment(),
      label: new Compartment(),
    }),
    [],
  );
  const contextDefine = useDefineVariable();
  const define = props.onDefineVariable === undefined ? contextDefine : props.onDefineVariable;
  const variableExtension = useVariables(view, parts.variables, scope, define);

  const readOnlyExt = (on: boolean): Extension =>
    on ? EditorState.readOnly.of(true) : completion();
  const labelExt = (text: string | undefined): Extension =>
    EditorView.contentAttributes.of({
      'aria-label': text ?? '',
      role: 'textbox',
      'aria-multiline': 'false',
    });

  useLayoutEffect(() => {
    const state = EditorState.create({
      doc: joinText(lastValue.current),
      extensions: [
        joinLines,
        history(),
        drawSelection(),
        Prec.high(
          keymap.of([
            {
              key: 'Enter',
              run: () => {
                callbacks.current.onEnter?.();
                return true;
              },
            },
          ]),
        ),
        keymap.of([...completionKeymap, ...historyKeymap, ...lineKeys]),
        parts.readOnly.of(readOnlyExt(readOnly)),
        parts.words.of(wordCompletions.of(completions)),
        parts.variables.of(variableExtension()),
        variables(),
        parts.secret.of(secret ? secretMask : []),
        parts.placeholder.of(placeholder ? placeholderText(placeholder) : []),
        parts.label.of(labelExt(label)),
        EditorView.contentAttributes.of({
          spellcheck: 'false',
          autocorrect: 'off',
          autocapitalize: 'off',
        }),
        EditorView.domEventHandlers({
          paste: (event) => {
            const handler = callbacks.current.onPaste;
            if (!handler) return false;
            const text = event.clipboardData?.getData('text/plain') ?? '';
            if (handler(text) === true) {
              event.preventDefault();
              return true;
            }
            return false;
          },
          focus: () => {
            callbacks.current.onFocus?.();
            return false;
          },
          blur: () => {
            callbacks.current.onBlur?.();
            return false;
          },
        }),
        editorPhrases(),
        editorTheme(),
        reporter.extension,
      ],
    });
    const v = new EditorView({ state, parent: host.current! });
    view.current = v;
    if (autoFocus) v.focus();
    return () => {
      reporter.flush();
      v.destroy();
      view.current = null;
    };
    // Created once; the effects below apply every later property.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const applied = useRef({ completions, readOnly, secret, placeholder, label });
  useEffect(() => {
    const v = view.current;
    if (!v) return;
    const a = applied.current;
    const effects = [];
    if (a.completions !== completions)
      effects.push(parts.words.reconfigure(wordCompletions.of(completions)));
    if (a.readOnly !== readOnly) effects.push(parts.readOnly.reconfigure(readOnlyExt(readOnly)));
    if (a.secret !== secret) effects.push(parts.secret.reconfigure(secret ? secretMask : []));
    if (a.placeholder !== placeholder)
      effects.push(parts.placeholder.reconfigure(placeholder ? placeholderText(placeholder) : []));
    if (a.label !== label) effects.push(parts.label.reconfigure(labelExt(label)));
    if (effects.length) v.dispatch({ effects });
    applied.current = { completions, readOnly, secret, placeholder, label };
  });

  useEffect(() => {
    const v = view.current;
    if (!v || value === lastValue.current) return;
    reporter.drop();
    lastValue.current = value;
    replaceValue(v, value, false);
  }, [value]);

  useEffect(() => {
    const v = view.current;
    if (!v || !focusKey) return;
    v.focus();
    v.dispatch({ selection: { anchor: 0, head: v.state.doc.length } });
  }, [focusKey]);

  const classes = [
    'qd-input',
    readOnly ? 'is-readonly' : '',
    secret ? 'is-secret' : '',
    props.className ?? '',
  ]
    .filter(Boolean)
    .join(' ');
  return <div className={classes} ref={host} />;
}

import { EditorView } from '@codemirror/view';
import { HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { tags } from '@lezer/highlight';
import type { Extension } from '@codemirror/state';

// Every colour is a token of the page, so one theme serves light and dark alike.
const syntax = HighlightStyle.define([
  { tag: [tags.propertyName, tags.attributeName], color: 'var(--method-put)' },
  { tag: [tags.string, tags.special(tags.string)], color: 'var(--method-get)' },
  { tag: [tags.number, tags.bool, tags.null, tags.atom], color: 'var(--method-post)' },
  {
    tag: [tags.keyword, tags.controlKeyword, tags.moduleKeyword, tags.operatorKeyword],
    color: 'var(--method-patch)',
  },
  { tag: [tags.tagName, tags.angleBracket], color: 'var(--method-delete)' },
  {
    tag: [tags.comment, tags.meta, tags.processingInstruction],
    color: 'var(--text-muted)',
    fontStyle: 'italic',
  },
  {
    tag: [tags.function(tags.variableName), tags.definition(tags.variableName)],
    color: 'var(--method-head)',
  },
  { tag: [tags.regexp, tags.escape], color: 'var(--tone-client)' },
  { tag: tags.invalid, color: 'var(--tone-error)' },
]);

const chrome = EditorView.theme({
  '&': {
    color: 'var(--text)',
    backgroundColor: 'transparent',
    fontSize: 'var(--code-size)',
    height: '100%',
  },
  '&.cm-focused': { outline: 'none' },
  '.cm-scroller': { fontFamily: 'var(--font-mono)', lineHeight: '1.55' },
  '.cm-content': { caretColor: 'var(--text)', padding: '6px 0' },
  // The text area is not a control of its own: the field or pane around it shows the focus.
  '.cm-content:focus, .cm-content:focus-visible': { boxShadow: 'none', outline: 'none' },
  '.cm-cursor, .cm-dropCursor': { borderLeftColor: 'var(--text)' },
  '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, ::selection':
    { backgroundColor: 'var(--accent-soft)' },
  '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground': {
    backgroundColor: 'color-mix(in srgb, var(--accent) 28%, transparent)',
  },
  '.cm-gutters': {
    backgroundColor: 'transparent',
    color: 'var(--text-muted)',
    border: 'none',
    borderRight: '1px solid var(--border)',
  },
  '.cm-lineNumbers .cm-gutterElement': { padding: '0 6px 0 10px', minWidth: '28px' },
  '.cm-activeLineGutter': { backgroundColor: 'var(--bg-hover)', color: 'var(--text)' },
  '.cm-foldGutter .cm-gutterElement': { padding: '0 4px', cursor: 'pointer' },
  '.cm-fold-marker': { color: 'var(--text-muted)', fontSize: '11px' },
  '.cm-foldPlaceholder': {
    backgroundColor: 'var(--bg-hover)',
    border: '1px solid var(--border)',
    color: 'var(--text-muted)',
    borderRadius: '4px',
    padding: '0 4px',
  },
  '.cm-matchingBracket, &.cm-focused .cm-matchingBracket': {
    backgroundColor: 'var(--accent-soft)',
    outline: '1px solid color-mix(in srgb, var(--accent) 45%, transparent)',
  },
  '.cm-nonmatchingBracket, &.cm-focused .cm-nonmatchingBracket': { color: 'var(--tone-error)' },
  // Bracket pairs matter while the caret is there; an unfocused view shows none.
  '&:not(.cm-focused) .cm-matchingBracket, &:not(.cm-focused) .cm-nonmatchingBracket': {
    backgroundColor: 'transparent',
    outline: 'none',
    color: 'inherit',
  },
  '.cm-selectionMatch': { backgroundColor: 'color-mix(in srgb, var(--accent) 16%, transparent)' },
  '.cm-searchMatch': {
    backgroundColor: 'color-mix(in srgb, var(--method-post) 24%, transparent)',
    outline: '1px solid color-mix(in srgb, var(--method-post) 50%, transparent)',
  },
  '.cm-searchMatch.cm-searchMatch-selected': {
    backgroundColor: 'color-mix(in srgb, var(--method-post) 45%, transparent)',
  },
  '.cm-placeholder': { color: 'var(--text-muted)' },
  '.cm-specialChar': { color: 'var(--tone-error)' },
  '.cm-panels': { backgroundColor: 'var(--bg-sidebar)', color: 'var(--text)' },
  '.cm-panels.cm-panels-top': { borderBottom: '1px solid var(--border)' },
  '.cm-panels.cm-panels-bottom': { borderTop: '1px solid var(--border)' },
  '.cm-panel.cm-search, .cm-panel.cm-gotoLine': {
    fontFamily: 'var(--font-ui)',
    fontSize: '12px',
    padding: '6px 28px 6px 8px',
  },
  '.cm-panel input[type=checkbox]': {
    accentColor: 'var(--accent)',
    margin: '0 4px 0 0',
    verticalAlign: '-2px',
  },
  '.cm-panel label': { fontSize: '12px', color: 'var(--text-muted)', marginRight: '8px' },
  '.cm-textfield': {
    fontFamily: 'var(--font-mono)',
    fontSize: '12px',
    backgroundColor: 'var(--bg)',
    color: 'var(--text)',
    border: '1px solid var(--border)',
    borderRadius: '4px',
    padding: '3px 6px',
    margin: '2px 6px 2px 0',
    outline: 'none',
  },
  '.cm-textfield:focus': {
    borderColor: 'var(--accent)',
    boxShadow: '0 0 0 2px var(--accent-soft)',
  },
  '.cm-button': {
    fontFamily: 'var(--font-ui)',
    fontSize: '12px',
    backgroundImage: 'none',
    backgroundColor: 'var(--bg-raised)',
    color: 'var(--text)',
    border: '1px solid var(--border)',
    borderRadius: '4px',
    padding: '2px 8px',
    margin: '2px 6px 2px 0',
    cursor: 'pointer',
  },
  '.cm-button:hover': { backgroundColor: 'var(--bg-hover)' },
  '.cm-button:active': { backgroundImage: 'none' },
  '.cm-panel.cm-search [name=close]': {
    color: 'var(--text-muted)',
    fontSize: '16px',
    top: '4px',
    right: '6px',
    cursor: 'pointer',
  },
  '.cm-tooltip': {
    backgroundColor: 'var(--bg-raised)',
    color: 'var(--text)',
    border: '1px solid var(--border)',
    borderRadius: 'var(--radius)',
    boxShadow: '0 8px 24px rgba(0, 0, 0, 0.18)',
    fontFamily: 'var(--font-ui)',
    fontSize: '12px',
  },
  '.cm-tooltip.cm-tooltip-autocomplete > ul': {
    fontFamily: 'var(--font-mono)',
    fontSize: '12px',
    maxHeight: '16em',
    padding: '4px',
  },
  '.cm-tooltip.cm-tooltip-autocomplete > ul > li': {
    padding: '3px 8px',
    borderRadius: '4px',
    lineHeight: '1.4',
  },
  '.cm-tooltip-autocomplete ul li[aria-selected]': {
    backgroundColor: 'var(--accent)',
    color: '#fff',
  },
  '.cm-tooltip-autocomplete ul li[aria-selected] .cm-completionDetail': {
    color: 'inherit',
    opacity: 0.85,
  },
  '.cm-completionDetail': {
    fontFamily: 'var(--font-ui)',
    fontStyle: 'normal',
    color: 'var(--text-muted)',
    marginLeft: '12px',
  },
  '.cm-completionMatchedText': { textDecoration: 'none', fontWeight: '600' },
  '.cm-tooltip.cm-completionInfo': {
    fontFamily: 'var(--font-mono)',
    padding: '6px 8px',
    maxWidth: '320px',
    whiteSpace: 'pre-wrap',
    wordBreak: 'break-all',
  },
  // A reference keeps its own colour inside strings and other highlighted tokens.
  '.cm-var-ok, .cm-var-ok *': { color: 'var(--var-defined) !important' },
  '.cm-var-missing, .cm-var-missing *': { color: 'var(--var-missing) !important' },
  '.cm-var-dynamic, .cm-var-dynamic *': { color: 'var(--var-dynamic) !important' },
  '.cm-var': {
    borderRadius: '3px',
    backgroundColor: 'color-mix(in srgb, currentColor 11%, transparent)',
  },
  '.cm-var-missing.cm-var': {
    textDecoration: 'underline wavy color-mix(in srgb, var(--var-missing) 60%, transparent)',
    textUnderlineOffset: '3px',
  },
});

/** Look of every editor of the page, from the theme's tokens. */
export function editorTheme(): Extension {
  return [chrome, syntaxHighlighting(syntax)];
}

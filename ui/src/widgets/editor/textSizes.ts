import type { EditorView } from '@codemirror/view';

/**
 * An editor starts out guessing the size of its text (lines of 14 pixels, characters of 7). Its
 * first measure finds the real sizes and, the guess being off, starts its layout over: of a long
 * line it draws only a stretch around what is in view, standing in for the rest with gaps as wide
 * as the characters they hold, and it now draws another stretch and other gaps, so the browser
 * lays the line out a second time (for a body of one 1 MiB line, as long again as the first
 * time). An editor that starts from the sizes the last one measured draws its stretch and gaps
 * right before it is on the page, and its first measure keeps them. Only for a text of one line
 * without wrapping: its one line is measured at once, while the heights of many lines would be
 * estimated from the guess until each is seen.
 *
 * The guess, the gaps and the function that places them are CodeMirror's own and not part of its
 * public interface: where they are not found as expected, the editor guesses as before.
 */

interface TextSizes {
  lineHeight: number;
  charWidth: number;
  textHeight: number;
}

interface ViewInternals {
  viewState?: {
    heightOracle?: Partial<TextSizes>;
    ensureLineGaps?: (current: readonly unknown[]) => unknown;
    updateLineGaps?: (gaps: unknown) => unknown;
  };
}

let measured: TextSizes | null = null;

const isSizes = (sizes: Partial<TextSizes> | undefined): sizes is TextSizes =>
  !!sizes &&
  typeof sizes.lineHeight === 'number' &&
  typeof sizes.charWidth === 'number' &&
  typeof sizes.textHeight === 'number';

/** Notes the text sizes `view` measured, for the next editor; call before destroying it. */
export function rememberTextSizes(view: EditorView): void {
  const sizes = (view as unknown as ViewInternals).viewState?.heightOracle;
  if (isSizes(sizes) && sizes.lineHeight > 0 && sizes.charWidth > 0) {
    measured = {
      lineHeight: sizes.lineHeight,
      charWidth: sizes.charWidth,
      textHeight: sizes.textHeight,
    };
  }
}

/**
 * Gives a just-built `view`, not yet on the page, the text sizes last measured, and draws its
 * long line's gaps by them; where that is not safe or not possible it is left as it is.
 */
export function startFromKnownTextSizes(view: EditorView): void {
  if (!measured || view.lineWrapping || view.state.doc.lines > 1) return;
  const viewState = (view as unknown as ViewInternals).viewState;
  const guess = viewState?.heightOracle;
  if (
    !viewState ||
    !isSizes(guess) ||
    typeof viewState.ensureLineGaps !== 'function' ||
    typeof viewState.updateLineGaps !== 'function'
  ) {
    return;
  }
  Object.assign(guess, measured);
  viewState.updateLineGaps(viewState.ensureLineGaps([]));
  // An empty transaction: the view draws the new gaps; the text, selection and history stay.
  view.dispatch({});
}
